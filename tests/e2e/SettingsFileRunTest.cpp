#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Fixture.h"
#include "e2e/Program.h"

namespace {

class SettingsFileRunTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        std::filesystem::create_directories(folder / "config" / "pibbets");
        // Set in the test process itself, because the program started later inherits its
        // environment. TearDown has to take it out again, or later tests in this process would
        // pass it on too.
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        MachineTest::TearDown();
    }
    void WriteSettings(const std::string& text) {
        WriteBytes(folder / "config" / "pibbets" / "pibbets.conf", std::vector<uint8_t>(text.begin(), text.end()));
    }
};

TEST_F(SettingsFileRunTest, FileGivesTheDataFolderABadLineIsReportedAndTheCommandLineWins) {
    const std::string fromFile = (folder / "data").string();
    // The comment line counts as well, so the bad line is number 3 in the expected message.
    WriteSettings("# mine\ndata " + fromFile + "\nheadless\n");

    const ProgramRun version = RunPibbets({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.out.find("data: " + fromFile + "\n"), std::string::npos) << version.out;
    EXPECT_NE(version.err.find("pibbets.conf:3: 'headless' is not an option of the settings file"), std::string::npos)
        << version.err;

    const ProgramRun overridden = RunPibbets({"--data", "/elsewhere", "--version"});
    EXPECT_NE(overridden.out.find("data: /elsewhere\n"), std::string::npos) << overridden.out;

    // The check looks in the data folder in use, and fails on a folder without the game's files.
    const ProgramRun check = RunPibbets({"--check-data"});
    EXPECT_EQ(check.exitCode, 1);
    // rfind from position 0 matches only at the very start of the output.
    EXPECT_EQ(check.out.rfind("data folder: " + fromFile + "\n", 0), 0u) << check.out;
    EXPECT_NE(check.out.find("MISSING  Pibbets.pal"), std::string::npos);
}

TEST_F(SettingsFileRunTest, SettingsFileLargerThanItsBoundIsReportedAndLeftOut) {
    const std::filesystem::path conf = folder / "config" / "pibbets" / "pibbets.conf";
    std::ofstream{conf};
    std::filesystem::resize_file(conf, (1u << 20) + 1); // sparse: just over the bound
    const ProgramRun help = RunPibbets({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: pibbets", 0), 0u);
    EXPECT_NE(help.err.find("pibbets.conf: not read: larger than 1 MB\n"), std::string::npos) << help.err;
}

// Someone else's replay deletes and replaces files with its `file` lines: they go to a
// folder of the run's own, never to the save folder the settings file names.
TEST_F(SettingsFileRunTest, ReplayStartFilesNeverReachTheSettingsFilesSaveFolder) {
    namespace fs = std::filesystem;
    const fs::path own = folder / "own", named = folder / "named";
    fs::create_directories(own);
    const std::vector<uint8_t> saved = {2, 23}, card = {'1', ' ', '5', ' ', '1', '\r', '\n'};
    WriteBytes(own / "SAVEFILE.DAT", saved);
    WriteBytes(own / "sound.cfg", card);
    WriteSettings("save-dir " + own.string() + "\n");
    const std::string replay = "pibbets-replay 1\nparams\nfile SAVEFILE.DAT 0203\nfile sound.cfg -\nend 100000\n";
    WriteBytes(folder / "r.replay", std::vector<uint8_t>(replay.begin(), replay.end()));
    const std::string data = (folder / "data").string(), r = (folder / "r.replay").string();

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--headless", "--run-for", "0.5", "--data", data, "--replay", r},
          std::vector<std::string>{"--verify", "--run-for", "0.5", "--data", data, r}}) {
        const ProgramRun run = RunPibbets(args);
        EXPECT_EQ(run.err.find("usage"), std::string::npos) << args[0] << ": " << run.err;
        EXPECT_EQ(ReadBytes(own / "SAVEFILE.DAT"), saved) << args[0];
        EXPECT_EQ(ReadBytes(own / "sound.cfg"), card) << args[0];
    }
    // A folder named for this run on the command line takes them.
    RunPibbets({"--headless", "--run-for", "0.5", "--data", data, "--save-dir", named.string(), "--replay", r});
    EXPECT_EQ(ReadBytes(named / "SAVEFILE.DAT"), (std::vector<uint8_t>{2, 3}));
    EXPECT_EQ(ReadBytes(own / "SAVEFILE.DAT"), saved);
}

TEST_F(SettingsFileRunTest, AKeyClashIsOneLineNamingBothKeys) {
    WriteSettings("key left A\nkey right A\nbutton next y\n");
    const ProgramRun run = RunPibbets({"--headless", "--run-for", "0.1", "--data", (folder / "data").string()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "pibbets: " + (folder / "config" / "pibbets" / "pibbets.conf").string() +
                           ":2: key right A: left is on A too; left out\n");
}

// A link where the file should be that leads nowhere, or round in a loop, is a mistake the
// player hears of, as a folder there is.
TEST_F(SettingsFileRunTest, LinkThatLeadsNowhereIsReported) {
    const std::filesystem::path conf = folder / "config" / "pibbets" / "pibbets.conf";
    const std::filesystem::path other = folder / "config" / "pibbets" / "other.conf";
    struct Case {
        const char* what;
        std::filesystem::path target;
        const char* said;
    };
    for (const Case& c :
         {Case{"dangling", folder / "gone.conf",
               "not read: a link that leads to no file (No such file or directory)\n"},
          Case{"loop", other, "not read: a link that leads to no file (Too many levels of symbolic links)\n"}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(conf);
        std::filesystem::remove(other);
        std::filesystem::create_symlink(c.target, conf);
        if (c.target == other) std::filesystem::create_symlink(conf, other);
        const ProgramRun run = RunPibbets({"--version"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "pibbets: " + conf.string() + ": " + c.said);
    }
}

// Thousands of bad lines: a screenful of them, then how many more there are.
TEST_F(SettingsFileRunTest, ManyBadLinesShowAScreenfulAndACount) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "key left A\nkey right A\n";
    WriteSettings(text);
    const ProgramRun run = RunPibbets({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    const std::string conf = (folder / "config" / "pibbets" / "pibbets.conf").string();
    std::vector<std::string> lines;
    std::istringstream err(run.err);
    for (std::string line; std::getline(err, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 21u) << run.err.substr(0, 2000);
    EXPECT_EQ(lines[0], "pibbets: " + conf + ":2: key right A: left is on A too; left out");
    // Each line but the last takes A from the line before it.
    EXPECT_EQ(lines[19], "pibbets: " + conf + ":21: key left A: right is on A too; left out");
    EXPECT_EQ(lines[20], "pibbets: " + conf + ": 5979 more bad lines not shown");
}

} // namespace
