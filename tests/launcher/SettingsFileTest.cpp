/*
 * Checks how a settings text fills Options, and how those options combine with the command line.
 * ApplySettingsText works line by line: a good line changes the options, a bad one is returned
 * with its number and leaves them alone. ParseCommandLine then starts from the options read from
 * the file and overwrites only what the arguments name. The remaining tests hold the example file
 * and the usage text to the same parser and to the size of a terminal.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "launcher/Options.h"
#include "launcher/SettingsFile.h"

namespace {

TEST(SettingsFileTest, GoodLinesApplyAndEachBadLineIsReportedWithItsNumber) {
    Options options;
    const auto problems = ApplySettingsText("# my settings\n"
                                            "data /games/orig data # the original\n"
                                            "\n"
                                            "sound-card 240,7,3\n"
                                            "run-for 5\n"      // not a settings-file option
                                            "sound-card 999\n" // a bad value leaves the good one
                                            "--save-dir /saves/#1\n"
                                            "bogus\n",
                                            options);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].line, 5);
    EXPECT_EQ(problems[1].line, 6);
    EXPECT_EQ(problems[2].line, 8);
    EXPECT_EQ(options.dataDir, "/games/orig data");
    EXPECT_EQ(options.saveDir, "/saves/#1");
    ASSERT_TRUE(options.soundCard.has_value());
    // The port is read as hexadecimal: the text 240 means 0x240.
    EXPECT_EQ(options.soundCard->basePort, 0x240);
    EXPECT_EQ(options.soundCard->irq, 7);
    EXPECT_FALSE(options.runForSeconds.has_value());
}

// What editors and mishaps put into a file: a byte-order mark costs nothing, a NUL byte costs
// its line and is said so (it would cut the line's message short).
TEST(SettingsFileTest, ByteOrderMarkIsNoPartOfTheFirstLineAndANulCostsItsLine) {
    Options options;
    const auto problems =
        ApplySettingsText(std::string("\xEF\xBB\xBFscale 3\nkey left A\0junk\nfullscreen\n", 38), options);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 2);
    EXPECT_EQ(problems[0].reason, "holds a NUL byte; left out");
    EXPECT_EQ(options.scale, 3);
    EXPECT_TRUE(options.fullscreen);
    // The part of the line before the NUL is a valid binding, yet it must not be applied.
    EXPECT_TRUE(options.keyBindings.empty());
}

TEST(SettingsFileTest, WindowOptionsAndFlagsAloneOrSwitched) {
    Options options;
    EXPECT_EQ(options.audioFilter, AudioFilter::Card);
    const auto problems = ApplySettingsText("scale 3\nfullscreen\nkeep-running off\naspect off\nvsync maybe\n"
                                            "keep-running sometimes\naudio-filter off\n",
                                            options);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].line, 5);
    EXPECT_EQ(problems[1].line, 6);
    EXPECT_EQ(options.scale, 3);
    EXPECT_TRUE(options.fullscreen);
    EXPECT_FALSE(options.keepRunning);
    EXPECT_FALSE(options.aspect);
    // 'vsync maybe' is refused, so the default stays on.
    EXPECT_TRUE(options.vsync);
    EXPECT_EQ(options.audioFilter, AudioFilter::Off);
}

TEST(SettingsFileTest, NameEqualsValueAndYesOrNoReadAsTheirPlainForms) {
    const struct {
        const char* line;
        // A pointer to member lets one loop check a different flag in each row.
        bool Options::*field;
        bool expected;
    } cases[] = {
        {"fullscreen = yes", &Options::fullscreen, true},  {"fullscreen=no", &Options::fullscreen, false},
        {"aspect = no", &Options::aspect, false},          {"vsync=off", &Options::vsync, false},
        {"keep-running yes", &Options::keepRunning, true}, {"skip-intro = on", &Options::skipIntro, true},
    };
    for (const auto& c : cases) {
        // Fresh options for each row, so one line's setting cannot make the next row pass.
        Options options;
        EXPECT_TRUE(ApplySettingsText(std::string(c.line) + "\n", options).empty()) << c.line;
        EXPECT_EQ(options.*c.field, c.expected) << c.line;
    }
    Options options;
    // The equals sign may have spaces on both sides, none or just one, while a space inside the
    // value is kept.
    EXPECT_TRUE(ApplySettingsText("scale = 3\ndata=/games/a b\nmusic-volume =40\n", options).empty());
    EXPECT_EQ(options.scale, 3);
    EXPECT_EQ(options.dataDir, "/games/a b");
    EXPECT_EQ(options.musicVolume, 40);
    EXPECT_EQ(ApplySettingsText("fullscreen = maybe\n", options).size(), 1u);
    EXPECT_TRUE(ApplySettingsText("key left = A\nbutton action = y\nscreenshots = 320x200\n", options).empty());
    EXPECT_TRUE(options.rawScreenshots);
    ASSERT_EQ(options.keyBindings.size(), 1u);
    ASSERT_EQ(options.buttonBindings.size(), 1u);
}

// The example file installed for players: every setting it shows, switched on, reads cleanly.
TEST(SettingsFileTest, TheExampleFileReadsCleanlyWithEverySettingSwitchedOn) {
    std::ifstream in(std::string(PIBBETS_SOURCE_DIR) + "/dist/pibbets.conf");
    ASSERT_TRUE(in);
    std::string text, line;
    int settings = 0;
    while (std::getline(in, line)) {
        // Turns '# scale = 3' into 'scale = 3'. Prose is told apart by lacking ' = ' or by not
        // starting with a small letter. The first two conditions ensure that line[2] exists. Other
        // lines are copied as they are, so a reported number is also the line in the example file.
        if (line.rfind("# ", 0) == 0 && line.find(" = ") != std::string::npos && std::islower(line[2])) {
            line.erase(0, 2);
            ++settings;
        }
        text += line + "\n";
    }
    // Without this the test would pass on a file in which no setting was recognised.
    EXPECT_GE(settings, 15);
    Options options;
    for (const SettingsProblem& p : ApplySettingsText(text, options)) ADD_FAILURE() << p.line << ": " << p.reason;
}

TEST(SettingsFileTest, TheCommandLineWinsOverTheFile) {
    Options fromFile;
    ASSERT_TRUE(
        ApplySettingsText("data /from/file\nsound-card none\nsave-dir /file/saves\nscale 2\n", fromFile).empty());
    // The file's options are the starting point. Only data, scale and headless are named here, so
    // the save folder and the 'none' sound card must come through from the file.
    const ParseResult parsed = ParseCommandLine({"--data", "/from/line", "--headless", "--scale", "4"}, fromFile);
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.dataDir, "/from/line");
    EXPECT_EQ(parsed.options.saveDir, "/file/saves");
    ASSERT_TRUE(parsed.options.soundCard.has_value());
    EXPECT_FALSE(parsed.options.soundCard->present);
    EXPECT_TRUE(parsed.options.headless);
    EXPECT_EQ(parsed.options.scale, 4);
}

TEST(SettingsFileTest, CheckDataTakesAFolderOnlyWhenOneFollows) {
    // The folder is optional, so a following word that is itself an option is not taken:
    // '--check-data --data /d' leaves the folder empty. When a folder is taken, it must not turn
    // up among the game's parameters too.
    const struct {
        std::vector<std::string> args;
        std::string dir;
        std::vector<std::string> params;
    } cases[] = {
        {{"--check-data"}, "", {}},
        {{"--check-data", "/orig"}, "/orig", {}},
        {{"--check-data=/orig"}, "/orig", {}},
        {{"--check-data", "--data", "/d"}, "", {}},
    };
    for (const auto& c : cases) {
        const ParseResult parsed = ParseCommandLine(c.args);
        ASSERT_EQ(parsed.error, "") << c.args.size();
        EXPECT_TRUE(parsed.options.checkData);
        EXPECT_EQ(parsed.options.checkDataDir, c.dir);
        EXPECT_EQ(parsed.options.params, c.params);
    }
}

TEST(SettingsFileTest, UsageFitsOneScreen) {
    const std::string usage = UsageText();
    size_t lines = 0, widest = 0, start = 0;
    // Each newline closes a line, and the width leaves the newline out. Text after the last
    // newline would not be counted.
    for (size_t end = usage.find('\n'); end != std::string::npos; start = end + 1, end = usage.find('\n', start)) {
        ++lines;
        widest = std::max(widest, end - start);
    }
    EXPECT_LE(widest, 80u);
    EXPECT_LE(lines, 24u);
    EXPECT_NE(usage.find("--check-data [DIR]"), std::string::npos);
}

} // namespace
