// Where a run's outputs go: files, pipes with and without a reader, folders that cannot take
// them; and what a run refuses before it starts.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "Fixture.h"
#include "e2e/Program.h"
#include "faults/FaultData.h"

namespace {

namespace fs = std::filesystem;
using OutputTargetsTest = MachineTest;

std::vector<uint8_t> ReadAll(int fd) {
    std::vector<uint8_t> bytes;
    char chunk[65536];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) != 0;)
        if (n > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        else if (errno != EINTR) break;
    return bytes;
}

size_t Count(const std::vector<uint8_t>& bytes, const std::string& word) {
    size_t n = 0;
    for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), word.begin(), word.end())) != bytes.end(); ++at)
        ++n;
    return n;
}

// An output to a pipe nobody reads holds the run before it starts; a signal must still end it.
TEST_F(OutputTargetsTest, PipeWithoutAReaderEndsAtTheSignal) {
    WriteFaultData(folder / "data", 200);
    for (const char* option : {"--events", "--capture-audio"})
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(option) + " " + std::to_string(signal));
            const fs::path fifo = folder / "pipe";
            fs::remove(fifo);
            ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
            const StartedRun started = StartPibbets({"--headless", "--level", "1", "--data", (folder / "data").string(),
                                                     "--save-dir", (folder / "save").string(), option, fifo.string()});
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            kill(started.pid, signal);
            const ProgramRun run = FinishPibbets(started, 5000);
            EXPECT_EQ(run.exitCode, 74) << run.err; // nothing was written to it
            EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
        }
}

// The same outputs to a file and to a pipe with a reader: the same lines, and one WAV header
// each; a pipe's header cannot be put right at the end, so it says "as long as a WAV can be".
TEST_F(OutputTargetsTest, FilesAndPipesGetTheSameOutputWithOneHeader) {
    WriteFaultData(folder / "data", 200);
    std::map<std::string, std::vector<uint8_t>> got;
    for (const bool piped : {false, true}) {
        const fs::path events = folder / (piped ? "events.pipe" : "events.jsonl");
        const fs::path wav = folder / (piped ? "audio.pipe" : "audio.wav");
        std::vector<uint8_t> eventBytes, wavBytes;
        std::thread eventsReader, wavReader;
        if (piped) {
            ASSERT_EQ(mkfifo(events.c_str(), 0600), 0);
            ASSERT_EQ(mkfifo(wav.c_str(), 0600), 0);
        }
        const StartedRun started = StartPibbets({"--headless", "--level", "1", "--run-for", "3", "--data",
                                                 (folder / "data").string(), "--save-dir", (folder / "save").string(),
                                                 "--events", events.string(), "--capture-audio", wav.string()});
        if (piped) {
            eventsReader = std::thread([&] {
                const int fd = open(events.c_str(), O_RDONLY);
                eventBytes = ReadAll(fd);
                close(fd);
            });
            wavReader = std::thread([&] {
                const int fd = open(wav.c_str(), O_RDONLY);
                wavBytes = ReadAll(fd);
                close(fd);
            });
        }
        const ProgramRun run = FinishPibbets(started, 20'000);
        if (piped) {
            eventsReader.join();
            wavReader.join();
        } else {
            eventBytes = ReadBytes(events);
            wavBytes = ReadBytes(wav);
        }
        SCOPED_TRACE(piped ? "pipes" : "files");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(Count(wavBytes, "RIFF"), 1u);
        ASSERT_GT(wavBytes.size(), 44u);
        const uint32_t dataBytes = wavBytes[40] | (wavBytes[41] << 8) | (wavBytes[42] << 16) | (wavBytes[43] << 24);
        EXPECT_EQ(dataBytes, piped ? 0xFFFFFFFFu - 36 : wavBytes.size() - 44);
        got[piped ? "pipe events" : "file events"] = eventBytes;
        got[piped ? "pipe sound" : "file sound"] = std::vector<uint8_t>(wavBytes.begin() + 44, wavBytes.end());
    }
    EXPECT_EQ(got["pipe events"], got["file events"]);
    EXPECT_EQ(got["pipe sound"], got["file sound"]);
}

// What is written whole at the end is tried at the start: a whole run's recording is not
// lost to a folder that cannot take it.
TEST_F(OutputTargetsTest, RecordingAndOplCaptureThatCannotBeWrittenStopTheRunBeforeItStarts) {
    WriteBytes(folder / "plain", {1});
    for (const char* option : {"--record", "--capture-opl"})
        for (const fs::path& target : {folder / "plain" / "run.replay", fs::path("/proc/pibbets-run.replay")}) {
            SCOPED_TRACE(std::string(option) + " " + target.string());
            const ProgramRun run = RunPibbets({"--headless", "--run-for", "1", "--data", (folder / "data").string(),
                                               "--save-dir", (folder / "save").string(), "--events",
                                               (folder / "ev.jsonl").string(), option, target.string()});
            EXPECT_EQ(run.exitCode, 74);
            EXPECT_EQ(run.err.rfind("pibbets: cannot write " + target.string() + ": ", 0), 0u) << run.err;
            EXPECT_EQ(run.out, "") << "the game started";
            EXPECT_FALSE(fs::exists(folder / "ev.jsonl"));
        }
}

// A folder of something else as the data folder would run a blank game: refused as missing
// data is. An empty one is a blank machine on purpose.
TEST_F(OutputTargetsTest, DataFolderWithNoneOfTheGamesFilesIsRefused) {
    const fs::path other = folder / "documents";
    fs::create_directories(other);
    WriteBytes(other / "letter.txt", {'h', 'i'});
    const ProgramRun run = RunPibbets({"--headless", "--run-for", "1", "--data", other.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "pibbets: data folder " + other.string() +
                           " holds none of the game's files (--check-data tells which it needs)\n");
    EXPECT_EQ(run.out, "");
    const ProgramRun blank = RunPibbets({"--headless", "--run-for", "1", "--data", (folder / "data").string(),
                                         "--save-dir", (folder / "save").string()});
    EXPECT_EQ(blank.exitCode, 0) << blank.err;
}

// A killed run's rewind or replay folder (maybe with a copy of the saved game) goes at the next
// start; a folder a living run holds stays, and so does anything not of these kinds.
TEST_F(OutputTargetsTest, TemporaryFoldersOfKilledRunsGoAtTheNextStart) {
    const fs::path tmp = folder / "tmp";
    for (const char* name : {"pibbets-rewind-a1b2c3", "pibbets-replay-d4e5f6", "pibbets-verify-g7h8i9",
                             "pibbets-rewind-livexx", "pibbets-test-mine", "pibbets-rewind-toolongname"}) {
        fs::create_directories(tmp / name);
        WriteBytes(tmp / name / "SAVEFILE.DAT", {1, 2});
    }
    const int held = open((tmp / "pibbets-rewind-livexx").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    setenv("TMPDIR", tmp.c_str(), 1);
    const ProgramRun run = RunPibbets({"--version"});
    unsetenv("TMPDIR");
    close(held);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(tmp)) left.insert(e.path().filename().string());
    EXPECT_EQ(left,
              (std::set<std::string>{"pibbets-rewind-livexx", "pibbets-test-mine", "pibbets-rewind-toolongname"}));
}

} // namespace
