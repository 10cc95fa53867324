// Every output the program writes for the player, onto a full disk: a clear line naming the
// file, and an exit code that is not success, however well the game itself ended.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include "Fixture.h"
#include "faults/FaultData.h"

namespace {

namespace fs = std::filesystem;

constexpr int OutputFailed = 74;

class OutputFullTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        WriteFaultData(folder / "data", 200);
    }
    void TearDown() override {
        if (mounted) umount2(Full().c_str(), MNT_DETACH);
        MachineTest::TearDown();
    }
    fs::path Full() const { return folder / "full"; }
    // A small tmpfs filled to the last byte: what a full disk does.
    bool MountFullFolder() {
        fs::create_directories(Full());
        mounted = mount("tmpfs", Full().c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!mounted) return false;
        std::FILE* f = std::fopen((Full() / "filler").c_str(), "wb");
        const std::vector<char> chunk(512, 'x');
        while (f && std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size() && std::fflush(f) == 0) {}
        if (f) std::fclose(f);
        return true;
    }
    ProgramRun Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--level", "1", "--data", (folder / "data").string(), "--save-dir",
                                   (folder / "save").string()});
        return RunPibbets(args);
    }
    bool mounted = false;
};

struct OutputCase {
    std::vector<std::string> args; // FILE stands for the output's path
    const char* what;              // as the message names it
};

// A second of play with the output at `path`.
std::vector<std::string> WithPath(const std::vector<std::string>& args, const std::string& path) {
    std::vector<std::string> out = {"--run-for", "1"};
    for (const std::string& a : args) out.push_back(a == "FILE" ? path : a);
    return out;
}

TEST_F(OutputFullTest, EachOutputOntoDevFullIsReportedAndFailsTheRun) {
    for (const OutputCase& c :
         {OutputCase{{"--events", "FILE"}, "events"}, OutputCase{{"--capture-audio", "FILE"}, "audio"}}) {
        const ProgramRun run = Run(WithPath(c.args, "/dev/full"));
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run.exitCode, OutputFailed) << run.err;
        EXPECT_NE(
            run.err.find(std::string("pibbets: cannot write ") + c.what + " to /dev/full: No space left on device\n"),
            std::string::npos)
            << run.err;
    }
}

TEST_F(OutputFullTest, EachOutputOntoAFullDiskIsReportedAndFailsTheRun) {
    if (!MountFullFolder()) GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    int n = 0;
    for (const OutputCase& c : {
             OutputCase{{"--events", "FILE"}, "events"},
             OutputCase{{"--capture-audio", "FILE"}, "audio"},
             OutputCase{{"--record", "FILE"}, "the recording"},
             OutputCase{{"--capture-opl", "FILE"}, "the OPL capture"},
             OutputCase{{"--capture-frames", "FILE", "--capture-at", "0.5"}, "a frame"},
         }) {
        const std::string file = (Full() / ("out" + std::to_string(++n))).string();
        const ProgramRun run = Run(WithPath(c.args, file));
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run.exitCode, OutputFailed) << run.err;
        EXPECT_NE(run.err.find(std::string("pibbets: cannot write ") + c.what + " to " + file), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    }
}

// A frame every retrace fills a disk fast: the first frame that cannot be written ends the run
// as a closed window does, and leaves no empty file behind.
TEST_F(OutputFullTest, FrameCaptureStopsTheRunAtTheFirstFrameThatDoesNotFit) {
    if (!MountFullFolder()) GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    const fs::path events = folder / "ev.jsonl";
    const ProgramRun run = Run({"--capture-frames", (Full() / "frames").string(), "--capture-every", "1", "--run-for",
                                "30", "--events", events.string()});
    EXPECT_EQ(run.exitCode, OutputFailed) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
    EXPECT_NE(run.err.find("pibbets: frame capture stopped; the run ends here\n"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(Full() / "frames"));
    // The game itself ended well, at once.
    const auto lines = ReadLines(events);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("\"event\":\"exit\",\"code\":0}"), std::string::npos) << lines.back();
    EXPECT_LT(std::stod(lines.back().substr(lines.back().find("\"t\":") + 4)), 1.0) << lines.back();
}

} // namespace
