/*
 * Plays two tiny hand-drawn levels end to end: the game program runs on a recorded replay, and the
 * JSON event lines it writes or the verdicts it prints are compared with exact texts. Each test
 * first writes the data files and a replay into the test's folder, then runs the program and waits
 * for its exit. Outcomes follow from the pixel positions in WriteTwoLevels, so expected counts and
 * frame numbers have to change with those pixels. Replay times are in microseconds, event times in
 * seconds, and level clocks in frames at 70 a second.
 */
#include <gtest/gtest.h>

#include <regex>

#include "Fixture.h"
#include "e2e/Program.h"
#include "game/DataFiles.h"

namespace {

using LevelPlayTest = MachineTest;

// The key with its quotes and colon is four characters long, hence the offset; stod stops at the
// first character that is not part of the number.
double TimeOf(const std::string& line) { return std::stod(line.substr(line.find("\"t\":") + 4)); }

// Drops the time, so that the rest can be compared as exact text while times get a tolerance. A
// line without an event field makes substr throw std::out_of_range.
std::string Body(const std::string& line) { return line.substr(line.find("\"event\"")); }

// Two levels: on the first the Leader drops onto an exit; on the second the Tunneller falls
// too deep while the Leader stands until the clock runs out.
void WriteTwoLevels(const std::filesystem::path& data) {
    WriteBytes(data / "Pibbets.pal", std::vector<uint8_t>(768, 40));
    const char* sets[] = {"GPibbet.Spr", "PPibbet.Spr", "BPibbet.Spr", "DPibbet.Spr", "LPibbet.Spr", "NPibbet.Spr"};
    // Paired with sets by index: LPibbet.Spr at index 4 gets 28 frames with the value 104. Both
    // arrays and the loop's bound of 6 have to stay the same length.
    const int counts[] = {20, 24, 24, 24, 28, 24};
    for (int k = 0; k < 6; ++k)
        WriteBytes(data / sets[k], SprFile(std::vector<SprFrame>(static_cast<size_t>(counts[k]),
                                                                 {11, 11, static_cast<uint8_t>(100 + k)})));
    WriteBytes(data / "Objects.Spr", SprFile(std::vector<SprFrame>(6, {11, 11, 1})));
    WriteBytes(data / "Font.Spr", SprFile(std::vector<SprFrame>(10, {3, 5, 90})));
    WriteBytes(data / "arrows.spr", SprFile(std::vector<SprFrame>(5, {5, 4, 91})));
    WriteBytes(data / "Menu.spr", SprFile(std::vector<SprFrame>(3, {8, 8, 92})));
    WriteBytes(data / "BGround1.gfx", PcxFile([](int, int y) { return static_cast<uint8_t>(y / 10 + 50); }));
    // This picture has the 9s of row 104 only from x 81 to 119, while Blevel01.gfx has them along
    // the whole row.
    WriteBytes(data / "Level01.gfx",
               PcxFile([](int x, int y) { return y == 104 && x > 80 && x < 120 ? uint8_t{9} : uint8_t{0}; }));
    WriteBytes(data / "Blevel01.gfx", PcxFile([](int x, int y) -> uint8_t {
                   // At difficulty 2 ten seconds are added to this pixel's value, so the clock
                   // starts at (3 + 10) * 70 = 910 frames, the time expected in level-start.
                   if (x == 0 && y == 0) return 3; // seconds
                   // The Leader's mark. The exit's block of 1s begins one row below it, at row
                   // 101, so the level is won without a key.
                   if (x == 100 && y == 100) return 15;
                   if (x >= 90 && x <= 110 && y > 100 && y < 104) return 1;
                   return y == 104 ? 9 : 0;
               }));
    WriteBytes(data / "Level02.gfx", PcxFile([](int, int y) { return y == 180 ? uint8_t{9} : uint8_t{0}; }));
    // The Leader's 15 sits one row above the ledge at row 151 and has nowhere to fall. The
    // Tunneller's 16 at row 30 has nothing beneath it down to the floor at row 180.
    WriteBytes(data / "Blevel02.gfx", PcxFile([](int x, int y) -> uint8_t {
                   if (x == 0 && y == 0) return 4;
                   if (x == 50 && y == 150) return 15;
                   if (x == 200 && y == 30) return 16;
                   if (y == 151 && x >= 30 && x <= 70) return 9;
                   return y == 180 ? 9 : 0;
               }));
}

TEST_F(LevelPlayTest, ReplayStartedAtLevel1PassesItThenLosesACreatureOnLevel2) {
    WriteTwoLevels(folder / "data");
    // The recording holds no keys and ends after one second. The 14 seconds of --run-for carry
    // play on past it, as level 2 alone takes about 574 frames, or 8.2 s.
    const std::string replay = "pibbets-replay 1\ntime-of-day 10:00:00\nsound-card none\nparams\n"
                               "file Settings.Set 0000\nlevel 1 2\nend 1000000\n";
    WriteBytes(folder / "run.replay", std::vector<uint8_t>(replay.begin(), replay.end()));
    const auto events = folder / "ev.jsonl";
    const ProgramRun run = RunPibbets({"--headless", "--replay", (folder / "run.replay").string(), "--data",
                                       (folder / "data").string(), "--events", events.string(), "--run-for", "14"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> game;
    // Other events, such as music, may stand between these, so only the level and creature lines
    // are kept, in file order.
    for (const std::string& line : ReadLines(events))
        if (std::regex_search(line, std::regex("\"event\":\"(level-|creature-)"))) game.push_back(line);
    // An assertion, not an expectation, because the code below indexes game up to 5.
    ASSERT_EQ(game.size(), 6u);
    const std::vector<std::string> expected = {
        "\"event\":\"level-start\",\"level\":1,\"difficulty\":2,\"time\":910,\"creatures\":1}",
        "\"event\":\"creature-saved\",\"creature\":1}",
        "\"event\":\"level-end\",\"level\":1,\"saved\":1,\"atStart\":1,\"passed\":true,\"reason\":\"done\"}",
        "\"event\":\"level-start\",\"level\":2,\"difficulty\":2,\"time\":980,\"creatures\":2}",
        "\"event\":\"creature-lost\",\"creature\":2,\"cause\":\"landing\"}",
        "\"event\":\"level-end\",\"level\":2,\"saved\":0,\"atStart\":2,\"passed\":false,\"reason\":\"time\"}",
    };
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Body(game[i]), expected[i]) << i;
    // 149 rows of fall and the dying, then the rest of the clock halved runs out.
    const double framesToLoss = (TimeOf(game[4]) - TimeOf(game[3])) * 70;
    // From row 30 to row 179, just above the floor, are the 149 rows; with the dying, the loss
    // comes about 168 frames after the start.
    EXPECT_NEAR(framesToLoss, 150 + 18, 3);
    const double framesAfter = (TimeOf(game[5]) - TimeOf(game[4])) * 70;
    // With 168 frames gone, 980 - 168 = 812 are left on the clock and pass in 406 real frames,
    // since the clock runs at double speed after the loss.
    EXPECT_NEAR(framesAfter, (980 - framesToLoss) / 2, 3);
}

TEST_F(LevelPlayTest, VerifyJudgesEachReplayByItsFirstLevelAndFailsWhenOneFails) {
    WriteTwoLevels(folder / "data");
    const std::string head =
        "pibbets-replay 1\ntime-of-day 10:00:00\nsound-card none\nparams\nfile Settings.Set 0000\n";
    // Level 1 passes a second after the recording of `short` stopped: no player saw it pass.
    const std::string one = head + "level 1 2\nend 6000000\n", two = head + "level 2 2\nend 15000000\n";
    // The same play as `one`, but cut after 1 s instead of 6 s, which turns PASSED into STOPPED.
    const std::string cut = head + "level 1 2\nend 1000000\n";
    WriteBytes(folder / "one.replay", std::vector<uint8_t>(one.begin(), one.end()));
    WriteBytes(folder / "two.replay", std::vector<uint8_t>(two.begin(), two.end()));
    WriteBytes(folder / "short.replay", std::vector<uint8_t>(cut.begin(), cut.end()));
    const std::string data = (folder / "data").string();
    // All four go into one call, and absent.replay is never written: a failed, unreadable or
    // stopped replay must not keep the others from getting their verdict.
    const ProgramRun both =
        RunPibbets({"--data", data, "--verify", (folder / "one.replay").string(), (folder / "two.replay").string(),
                    (folder / "absent.replay").string(), (folder / "short.replay").string()});
    EXPECT_NE(both.out.find("STOPPED " + (folder / "short.replay").string() +
                            ": no level ended by the recording's end at 1.000000 s"),
              std::string::npos)
        << both.out;
    EXPECT_EQ(both.exitCode, 1) << both.err;
    EXPECT_NE(both.out.find("PASSED " + (folder / "one.replay").string() + ": level 1, saved 1 of 1"),
              std::string::npos)
        << both.out;
    EXPECT_NE(
        both.out.find("FAILED " + (folder / "two.replay").string() + ": level 2, saved 0 of 2, 0 seconds left (time)"),
        std::string::npos)
        << both.out;
    EXPECT_NE(both.out.find("FAILED " + (folder / "absent.replay").string() + ": cannot read replay"),
              std::string::npos)
        << both.out;
    EXPECT_EQ(RunPibbets({"--data", data, "--verify", (folder / "one.replay").string()}).exitCode, 0);
    // A stopped replay counts as a failure even when it is the only one.
    EXPECT_EQ(RunPibbets({"--data", data, "--verify", (folder / "short.replay").string()}).exitCode, 1);
}

// Both Shifts and then F10: the toggle at the end of the frame waits for F10's release, so
// the creatures' step of the next frame never sees it. F10 alone gives up in the next frame.
TEST_F(LevelPlayTest, ShiftsThenF10ToggleTestModeWithoutGivingUp) {
    WriteTwoLevels(folder / "data");
    struct Case {
        const char* keys;
        const char* levelEnd;
        double endsBy;
    };
    // Key codes are hexadecimal PC scan codes, and a release is the press plus 80: F10 goes down
    // as 44 and up as c4. The first case holds 2a and 36, the two Shifts, around F10, then presses
    // F2 as 3c.
    const Case cases[] = {
        // F2 wins a level only in test mode.
        {"k 1500000 2a\nk 1550000 36\nk 1600000 44\nk 1700000 c4\nk 1800000 aa\nk 1850000 b6\n"
         "k 2000000 3c\nk 2100000 bc\n",
         "\"event\":\"level-end\",\"level\":2,\"saved\":2,\"atStart\":2,\"passed\":true,\"reason\":\"done\"}", 2.2},
        {"k 1600000 44\nk 1700000 c4\n",
         "\"event\":\"level-end\",\"level\":2,\"saved\":0,\"atStart\":2,\"passed\":false,\"reason\":\"gave-up\"}",
         1.6 + 2 / 70.0}, // in the frame after F10 arrives
    };
    for (const Case& c : cases) {
        const std::string replay = std::string("pibbets-replay 1\ntime-of-day 10:00:00\nsound-card none\nparams\n"
                                               "file Settings.Set 0000\nlevel 2 2\n") +
                                   c.keys + "end 2200000\n";
        WriteBytes(folder / "run.replay", std::vector<uint8_t>(replay.begin(), replay.end()));
        const auto events = folder / "ev.jsonl";
        const ProgramRun run =
            RunPibbets({"--headless", "--replay", (folder / "run.replay").string(), "--data",
                        (folder / "data").string(), "--events", events.string(), "--run-for", "2.3"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto starts = EventsOf(ReadLines(events), "level-start"), ends = EventsOf(ReadLines(events), "level-end");
        ASSERT_FALSE(starts.empty());
        // The first key comes at 1.5 s, so the level has to be running by then for the keys to
        // reach it.
        ASSERT_LT(TimeOf(starts[0]), 1.5);
        ASSERT_FALSE(ends.empty()) << c.levelEnd;
        EXPECT_EQ(Body(ends[0]), c.levelEnd);
        // The bound tells the causes apart: giving up must come within two frames of the press at
        // 1.6 s, before about 1.629 s.
        EXPECT_LT(TimeOf(ends[0]), c.endsBy);
    }
}

TEST_F(LevelPlayTest, CommandLineStartLevelOverridesTheReplaysAndBadValuesAreRefused) {
    WriteTwoLevels(folder / "data");
    // The replay asks for level 1 at difficulty 2 and the command line for level 2 at difficulty
    // 1, so neither value can come from the wrong source unnoticed.
    const std::string replay = "pibbets-replay 1\ntime-of-day 10:00:00\nsound-card none\nparams\nlevel 1 2\nend 1000\n";
    WriteBytes(folder / "run.replay", std::vector<uint8_t>(replay.begin(), replay.end()));
    const auto events = folder / "ev.jsonl";
    const ProgramRun run =
        RunPibbets({"--headless", "--replay", (folder / "run.replay").string(), "--data", (folder / "data").string(),
                    "--events", events.string(), "--run-for", "2", "--level", "2", "--difficulty", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto starts = EventsOf(ReadLines(events), "level-start");
    ASSERT_FALSE(starts.empty());
    // Difficulty 1 adds four seconds where difficulty 2 adds ten: (4 + 4) * 70 = 560.
    EXPECT_EQ(Body(starts[0]), "\"event\":\"level-start\",\"level\":2,\"difficulty\":1,\"time\":560,\"creatures\":2}");
    // Values just outside the accepted ranges, levels 1 to 25 and difficulties 0 to 2. No data
    // folder is passed, so the refusal has to come from the arguments alone.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--level", "26"}, std::vector<std::string>{"--level", "0"},
          std::vector<std::string>{"--difficulty", "3"}}) {
        const ProgramRun bad = RunPibbets(args);
        EXPECT_EQ(bad.exitCode, 64) << args[0] << " " << args[1];
        EXPECT_NE(bad.err.find(args[0] + " takes"), std::string::npos) << bad.err;
    }
}

} // namespace
