// Several writers on one save folder, and writers killed half-way: a reader sees the old file
// or a new one, whole, every time; what a killed writer leaves goes at the next start.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include "Fixture.h"
#include "e2e/Program.h"
#include "platform/Files.h"

namespace {

namespace fs = std::filesystem;

using WritersTest = MachineTest;

constexpr size_t FileBytes = 4096;

// Every byte is the writer's number, so a file mixed from writers 1 and 2 would hold two values
// and fail Whole.
std::vector<uint8_t> Contents(int writer) { return std::vector<uint8_t>(FileBytes, static_cast<uint8_t>(writer)); }

// The size is checked first: a cut-off file fails even when its bytes are all alike, and an empty
// one fails before bytes[0] is read.
bool Whole(const std::vector<uint8_t>& bytes) {
    return bytes.size() == FileBytes &&
           std::all_of(bytes.begin(), bytes.end(), [&](uint8_t b) { return b == bytes[0]; });
}

// Paths are compared as spelled, not resolved, so file must be built from the same dir or it would
// be listed among the others.
std::vector<fs::path> Others(const fs::path& dir, const fs::path& file) {
    std::vector<fs::path> others;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path() != file) others.push_back(e.path());
    return others;
}

// A child that writes the file again and again; its exit code counts the writes that failed.
int StartWriter(const fs::path& file, int writer, int writes) {
    const int pid = fork();
    if (pid == 0) {
        int failed = 0;
        // A negative count never ends the loop: such a child writes until it is killed.
        for (int i = 0; writes < 0 || i < writes; ++i) failed += WriteFileAtomically(file, Contents(writer)) ? 0 : 1;
        // _exit keeps the child from running the test program's exit handlers or flushing its
        // copied output buffers. An exit status holds eight bits, so without the cap 256 failures
        // would read as 0.
        _exit(std::min(failed, 100));
    }
    return pid;
}

TEST_F(WritersTest, FourInstancesOnOneFileNeverShowAReaderAPartAndAllSucceed) {
    const fs::path file = folder / "save" / "SAVEFILE.DAT";
    // The file is there before the first writer starts, so even the first read must find it whole;
    // 9 is no writer's number.
    WriteBytes(file, Contents(9));
    std::vector<int> writers;
    for (int w = 1; w <= 4; ++w) writers.push_back(StartWriter(file, w, 150));
    int reads = 0, torn = 0, running = 4;
    // One read per round, then a poll that does not block, so that reading goes on while the
    // writers work. The count of running writers is taken anew each round.
    while (running > 0) {
        torn += Whole(ReadBytes(file)) ? 0 : 1;
        ++reads;
        running = 0;
        for (int& pid : writers) {
            int status = 0;
            if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writes reported failed: " << status;
                // Zero marks a child already reaped: it is not waited for again and no longer
                // counts as running.
                pid = 0;
            }
            running += pid > 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_TRUE(Whole(ReadBytes(file)));
    EXPECT_TRUE(Others(folder / "save", file).empty());
}

TEST_F(WritersTest, KilledWriterLeavesOldOrNewAndItsTemporaryGoesAtTheNextStart) {
    const fs::path save = folder / "save", file = save / "SAVEFILE.DAT";
    WriteBytes(file, Contents(9));
    std::vector<fs::path> left;
    for (int attempt = 0; attempt < 200 && left.empty(); ++attempt) {
        const int pid = StartWriter(file, 1 + attempt % 2, -1);
        // The product is taken before the remainder, so the wait moves through 500 to 3499
        // microseconds: attempt 1 waits 597, attempt 31 waits 500 + 3007 % 3000 = 507. The kills
        // so land at different points of a write.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + 97 * attempt % 3000));
        kill(pid, SIGKILL);
        // Besides reaping the child, this makes sure that it is gone before the folder is read.
        waitpid(pid, nullptr, 0);
        EXPECT_TRUE(Whole(ReadBytes(file)));
        left = Others(save, file);
    }
    ASSERT_EQ(left.size(), 1u) << "no kill landed inside a write";
    const fs::path temporary = left[0];
    // Old enough to be no writer's that has only just opened it.
    fs::last_write_time(temporary, fs::file_time_type::clock::now() - std::chrono::minutes(1));
    WriteBytes(save / "SAVEFILE.DAT.tmp", {1}); // the player's own

    // Still locked by a writer: kept.
    const int held = open(temporary.c_str(), O_RDONLY);
    // An flock lock belongs to this opening of the file, so it also stands against another opening
    // in the same process. The file is a minute old by now, so only the lock can keep it.
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    EXPECT_EQ(RemoveStaleTemporaries(save), 0);
    // Closing the only descriptor drops the lock, which the run below needs to find the file
    // stale.
    close(held);

    const ProgramRun run = RunPibbets(
        {"--headless", "--run-for", "0.1", "--data", (folder / "data").string(), "--save-dir", save.string()});
    EXPECT_FALSE(fs::exists(temporary)) << run.err;
    EXPECT_TRUE(fs::exists(save / "SAVEFILE.DAT.tmp"));
    EXPECT_TRUE(Whole(ReadBytes(file)));
}

// A recording replaces what its path names only when that is a regular file, and never
// touches a file of the player's that merely looks like a temporary.
TEST_F(WritersTest, RecordingsReplaceOnlyRegularFilesAndNoFileOfThePlayers) {
    const fs::path fifo = folder / "fifo", dir = folder / "dir", target = folder / "target", link = folder / "link";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir);
    WriteBytes(target, {1});
    fs::create_symlink(target, link);
    for (const char* option : {"--record", "--capture-opl"}) {
        SCOPED_TRACE(option);
        for (const fs::path& refused : {fifo, dir}) {
            const ProgramRun run = RunPibbets({"--headless", "--run-for", "0.1", "--data", (folder / "data").string(),
                                               "--save-dir", (folder / "save").string(), option, refused.string()});
            EXPECT_EQ(run.exitCode, 64);
            EXPECT_NE(run.err.find(refused.string() + " is not a regular file"), std::string::npos) << run.err;
        }
        // symlink_status does not open the pipe, so the check cannot block on it.
        EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
        EXPECT_TRUE(fs::is_directory(dir));

        // Skipping the two dashes gives "record.out" for "--record", a fresh name for each option.
        const fs::path out = folder / (std::string(option + 2) + ".out");
        WriteBytes(out.string() + ".tmp", {7});
        // Back to one byte for each option; otherwise the second would pass the size check below
        // on the first one's output.
        WriteBytes(target, {1});
        for (const fs::path& written : {out, link}) {
            const ProgramRun run = RunPibbets({"--headless", "--run-for", "0.1", "--data", (folder / "data").string(),
                                               "--save-dir", (folder / "save").string(), option, written.string()});
            EXPECT_EQ(run.err, "");
        }
        EXPECT_GT(ReadBytes(out).size(), 1u);
        EXPECT_EQ(ReadBytes(out.string() + ".tmp"), std::vector<uint8_t>{7});
        // The link itself must survive: writing through it changes the target, not the link.
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_GT(ReadBytes(target).size(), 1u) << "the link's file gets the recording";
    }
}

} // namespace
