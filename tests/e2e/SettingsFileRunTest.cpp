#include <gtest/gtest.h>

#include <cstdlib>

#include "Fixture.h"
#include "e2e/Program.h"

namespace {

class SettingsFileRunTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        std::filesystem::create_directories(folder / "config" / "pibbets");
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
    EXPECT_EQ(check.out.rfind("data folder: " + fromFile + "\n", 0), 0u) << check.out;
    EXPECT_NE(check.out.find("MISSING  Pibbets.pal"), std::string::npos);
}

TEST_F(SettingsFileRunTest, AKeyClashIsOneLineNamingBothKeys) {
    WriteSettings("key left A\nkey right A\nbutton next y\n");
    const ProgramRun run = RunPibbets({"--headless", "--run-for", "0.1", "--data", (folder / "data").string()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "pibbets: " + (folder / "config" / "pibbets" / "pibbets.conf").string() +
                           ":2: key right A: left is on A too; left out\n");
}

} // namespace
