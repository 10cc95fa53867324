// How a run starts and what it leaves on standard output.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Fixture.h"
#include "e2e/Program.h"

namespace {

namespace fs = std::filesystem;

class StartAndConsoleTest : public MachineTest {
  protected:
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        MachineTest::TearDown();
    }
    // The events of a headless run on the shipped data; its standard output in `out`.
    std::vector<std::string> Run(std::vector<std::string> args, std::string& out) {
        const std::string events = (folder / "ev.jsonl").string();
        args.insert(args.end(), {"--headless", "--data", PIBBETS_DATA_DIR, "--save-dir", (folder / "save").string(),
                                 "--events", events});
        const ProgramRun run = RunPibbets(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        out = run.out;
        return ReadLines(events);
    }
    static double FirstTick(const std::vector<std::string>& events) {
        for (const std::string& e : EventsOf(events, "sample"))
            if (e.find("\"Tick.gld\"") != std::string::npos) return std::stod(e.substr(5));
        return -1;
    }
};

TEST_F(StartAndConsoleTest, SkipIntroReachesTheMenuAtOnceAfterTheWholeLoading) {
    std::string out;
    const std::vector<std::string> skipped = Run({"--skip-intro", "--run-for", "1"}, out);
    const double menuAt = FirstTick(skipped); // the menu ticks as it draws its cursor
    EXPECT_GT(menuAt, 0);
    EXPECT_LT(menuAt, 1.0);
    EXPECT_NE(out.find("Bezig met laden: ...........\n"), std::string::npos) << out;

    // The settings file says the same; without either the game takes its own time.
    fs::create_directories(folder / "config" / "pibbets");
    WriteBytes(folder / "config" / "pibbets" / "pibbets.conf",
               {'s', 'k', 'i', 'p', '-', 'i', 'n', 't', 'r', 'o', '\n'});
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    EXPECT_NEAR(FirstTick(Run({"--run-for", "1"}, out)), menuAt, 0.001);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(FirstTick(Run({"--run-for", "3"}, out)), -1) << "the notice alone lasts 2.5 s";
}

TEST_F(StartAndConsoleTest, StandardOutputEndsWithALineEnd) {
    for (const char* seconds : {"0.001", "1"}) { // in the middle of the loading line; after it
        std::string out;
        Run({"--run-for", seconds}, out);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), '\n') << seconds;
    }
}

TEST_F(StartAndConsoleTest, VerifyPrintsOneLineForEachReplay) {
    const fs::path solutions = fs::path(PIBBETS_DATA_DIR).parent_path() / "solutions";
    std::vector<std::string> args{"--verify", "--data", PIBBETS_DATA_DIR};
    for (const char* level : {"Level01", "Level02", "Level03"})
        args.push_back((solutions / (std::string(level) + ".replay")).string());
    const ProgramRun run = RunPibbets(args);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3) << run.out;
    size_t passed = 0;
    for (size_t at = run.out.find("PASSED "); at != std::string::npos; at = run.out.find("PASSED ", at + 1)) ++passed;
    EXPECT_EQ(passed, 3u) << run.out;
    EXPECT_EQ(run.out.rfind("PASSED ", 0), 0u) << run.out;
}

} // namespace

namespace {

// The player's levels are the live sound's; the capture holds what the machine made.
TEST_F(StartAndConsoleTest, CaptureIsAtFullLevelWhateverTheVolume) {
    std::vector<uint8_t> captures[2];
    for (int run = 0; run < 2; ++run) {
        const fs::path wav = folder / ("run" + std::to_string(run) + ".wav");
        std::vector<std::string> args{"--skip-intro", "--run-for", "1", "--capture-audio", wav.string()};
        if (run == 1) args.insert(args.end(), {"--volume", "0", "--music-volume", "0", "--effects-volume", "0"});
        std::string out;
        Run(args, out);
        captures[run] = ReadBytes(wav);
    }
    ASSERT_GT(captures[0].size(), 44u);
    EXPECT_TRUE(std::any_of(captures[0].begin() + 44, captures[0].end(), [](uint8_t b) { return b != 0; }));
    EXPECT_EQ(captures[1], captures[0]);
}

} // namespace
