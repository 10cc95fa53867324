/*
 * Runs the program without a window and checks what a caller sees of it: exit code, standard
 * output and error, the event log and the files left behind. The tests write their input into the
 * fixture's `folder`, start the program through RunPibbets and compare the results. Across them, a
 * bad option or replay ends with 64, an unreadable data folder or a failed verify with 1, and a
 * save folder that cannot be made with 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Fixture.h"
#include "e2e/Program.h"

namespace {

using HeadlessRunTest = MachineTest;

// A stop that lands in the game's own way out (or in its loading) still writes the settings.
TEST_F(HeadlessRunTest, RunsToItsEndAndSaysSoInTheEvents) {
    for (const char* runFor : {"5", "0.5"}) {
        const auto events = folder / (std::string("ev") + runFor + ".jsonl");
        // Without this the file left by the first round would satisfy the check for it in the
        // second.
        std::filesystem::remove(folder / "save" / "Settings.Set");
        const ProgramRun run = RunPibbets({"--headless", "--run-for", runFor, "--data", (folder / "data").string(),
                                           "--save-dir", (folder / "save").string(), "--events", events.string(),
                                           "PurpleKettle"}); // test mode: no intro to wait through
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const auto lines = ReadLines(events);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.front().find("\"event\":\"start\""), std::string::npos);
        // Compared from the event name on, because the line begins with a time that differs
        // between the two runs.
        EXPECT_EQ(lines.back().substr(lines.back().find("\"event\"")), "\"event\":\"exit\",\"code\":0}");
        EXPECT_EQ(EventsOf(lines, "settings-written").size(), 1u) << runFor;
        EXPECT_TRUE(std::filesystem::exists(folder / "save" / "Settings.Set")) << runFor;
    }
}

TEST_F(HeadlessRunTest, BadOptionOrReplayIsRefusedInOneLineAndAPointerToHelp) {
    // Not a replay: the accepted ones in these tests begin with the line "pibbets-replay 1".
    WriteBytes(folder / "bad.replay", {'p', 'i', 'b', '\n'});
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--bogus"},
          std::vector<std::string>{"--headless", "--replay", (folder / "bad.replay").string()}}) {
        const ProgramRun run = RunPibbets(args);
        EXPECT_EQ(run.exitCode, 64);
        // rfind with position 0 looks at the start of the text only, so this asks whether the
        // message begins with the program's name.
        EXPECT_EQ(run.err.rfind("pibbets: ", 0), 0u) << run.err;
        const std::string tryHelp = "Try 'pibbets --help' for more information.\n";
        // Guards the subtraction below, which is unsigned and would wrap if the output were
        // shorter than the hint.
        ASSERT_GT(run.err.size(), tryHelp.size());
        EXPECT_EQ(run.err.substr(run.err.size() - tryHelp.size()), tryHelp);
        // Two line ends are one line of reason and one of hint; usage text or a second message
        // would add more.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(HeadlessRunTest, ShortHelpAndVersionAnswerAsTheLongOnes) {
    for (const auto& [shortForm, longForm] : {std::pair{"-h", "--help"}, std::pair{"-V", "--version"}}) {
        const ProgramRun shortRun = RunPibbets({shortForm});
        // The long form serves as the expected output, so the help text can change without a
        // change here.
        const ProgramRun longRun = RunPibbets({longForm});
        EXPECT_EQ(shortRun.exitCode, 0) << shortForm;
        EXPECT_EQ(shortRun.out, longRun.out) << shortForm;
    }
    const ProgramRun version = RunPibbets({"-V"});
    EXPECT_EQ(version.out.rfind("pibbets " PIBBETS_VERSION "\nCopyright (C) ", 0), 0u) << version.out;
    EXPECT_NE(version.out.find("License GPLv3+"), std::string::npos);
    EXPECT_EQ(RunPibbets({"-h"}).out.rfind("usage: pibbets", 0), 0u);
}

TEST_F(HeadlessRunTest, DataFolderThatCannotBeReadIsNamedWithTheReason) {
    WriteBytes(folder / "file", {1});
    // The reason differs by case, so the program has to tell a missing folder from a plain file
    // and from one it may not open.
    std::vector<std::pair<std::filesystem::path, std::string>> cases = {{folder / "missing", "no such folder"},
                                                                        {folder / "file", "not a folder"}};
    if (geteuid() != 0) { // root reads any folder
        std::filesystem::create_directories(folder / "closed");
        std::filesystem::permissions(folder / "closed", std::filesystem::perms::none);
        cases.push_back({folder / "closed", "Permission denied"});
    }
    for (const auto& [dir, why] : cases) {
        const ProgramRun run = RunPibbets({"--headless", "--run-for", "1", "--data", dir.string()});
        // These checks are EXPECT and not ASSERT, so a failure does not return before the closed
        // folder is opened again below.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "pibbets: data folder " + dir.string() + ": " + why + "\n");
        EXPECT_EQ(run.out, "");
    }
    // A folder its owner cannot list could not be cleared away with the rest of the test's files.
    if (geteuid() != 0) std::filesystem::permissions(folder / "closed", std::filesystem::perms::owner_all);
}

TEST_F(HeadlessRunTest, SaveFolderThatCannotBeMadeIsNamedAndThePlayGoesOn) {
    WriteBytes(folder / "file", {1});
    // A path below a plain file cannot be created by anyone, root included, so this case needs no
    // check of the user as the closed folder does.
    const std::filesystem::path saves = folder / "file" / "saves";
    const ProgramRun run = RunPibbets({"--headless", "--run-for", "1", "--save-dir", saves.string()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err.rfind("pibbets: cannot make the save folder " + saves.string() + " (", 0), 0u) << run.err;
    // The loading line shows that the game itself started after the complaint.
    EXPECT_NE(run.out.find("Bezig met laden"), std::string::npos);
}

// A replay that fails at its start files leaves nothing in the system's temporary folder.
TEST_F(HeadlessRunTest, FailedReplayLeavesNoTemporaryFolder) {
    const std::filesystem::path temporary = folder / "tmp";
    std::filesystem::create_directories(temporary);
    // File names are limited to 255 bytes on the usual file systems. The 300 letters parse as a
    // name but cannot be written, so the failure comes when the temporary folder already exists.
    const std::string replay = "pibbets-replay 1\nparams\nfile " + std::string(300, 'A') + " 01\nend 1\n";
    WriteBytes(folder / "long.replay", std::vector<uint8_t>(replay.begin(), replay.end()));
    // Points the temporary folder at an empty one of the test's own, where anything left behind
    // shows. It has to be set before both runs.
    setenv("TMPDIR", temporary.c_str(), 1);
    const ProgramRun run = RunPibbets({"--headless", "--replay", (folder / "long.replay").string()});
    const ProgramRun verify = RunPibbets({"--verify", (folder / "long.replay").string()});
    // Cleared before the checks, so later tests in this process do not inherit it.
    unsetenv("TMPDIR");
    EXPECT_EQ(run.exitCode, 64);
    EXPECT_EQ(run.err.rfind("pibbets: cannot write " + (temporary / "pibbets-replay-").string(), 0), 0u) << run.err;
    // The same fault is reported in two ways: playing ends with 64 and a message on standard
    // error, verifying with 1 and a FAILED line on standard output.
    EXPECT_EQ(verify.exitCode, 1);
    EXPECT_EQ(verify.out.find("FAILED"), 0u) << verify.out;
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
}

// A device or a runaway file given as a replay is read up to a bound, not into all memory.
TEST_F(HeadlessRunTest, ReplayLargerThanItsBoundIsRefused) {
    // The device would deliver zeros without end. The reason expected here is the kind of file,
    // not its size, and it is the same for playing and verifying.
    const std::string why = "cannot read replay /dev/zero: not a file or a pipe";
    const ProgramRun replay = RunPibbets({"--headless", "--replay", "/dev/zero"});
    EXPECT_EQ(replay.exitCode, 64);
    EXPECT_EQ(replay.err.rfind("pibbets: " + why + "\n", 0), 0u) << replay.err;
    const ProgramRun verify = RunPibbets({"--verify", "/dev/zero"});
    EXPECT_EQ(verify.exitCode, 1);
    EXPECT_EQ(verify.out, "FAILED /dev/zero: " + why + "\n");
}

TEST_F(HeadlessRunTest, SameReplayTwiceGivesTheSameEventsAndFrames) {
    // Key lines hold microseconds and a scan code in hex: 1c and 9c press and release Enter at 3.0
    // and 3.1 s, 01 and 81 do so for Esc at 3.5 and 3.6 s.
    const std::string replay = "pibbets-replay 1\ntime-of-day 10:00:00\nparams\nfile Settings.Set 0101\n"
                               "k 3000000 1c\nk 3100000 9c\nk 3500000 01\nk 3600000 81\nend 4000000\n";
    WriteBytes(folder / "run.replay", std::vector<uint8_t>(replay.begin(), replay.end()));
    std::vector<std::string> logs[2];
    std::vector<std::vector<uint8_t>> frames[2];
    for (int i = 0; i < 2; ++i) {
        // Separate folders and logs, so the second run cannot overwrite or add to what the first
        // is compared by.
        const auto dir = folder / ("frames" + std::to_string(i));
        const auto events = folder / ("ev" + std::to_string(i) + ".jsonl");
        const ProgramRun run = RunPibbets({"--headless", "--replay", (folder / "run.replay").string(), "--data",
                                           (folder / "data").string(), "--events", events.string(), "--capture-frames",
                                           dir.string(), "--capture-every", "5"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        logs[i] = ReadLines(events);
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path());
        // A folder is listed in no fixed order; without the sort equal sets of frames could
        // compare as different.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) frames[i].push_back(ReadBytes(f));
    }
    EXPECT_EQ(logs[0], logs[1]);
    // Two runs that captured nothing would be equal as well, so some frames are demanded first.
    EXPECT_GT(frames[0].size(), 5u);
    EXPECT_EQ(frames[0], frames[1]);
}

} // namespace
