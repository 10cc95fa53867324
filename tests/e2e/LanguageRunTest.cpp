/*
 * Checks how the language is chosen and what it changes, using the quit question as the probe. The
 * data folder gets an English quit picture in a colour of its own, so one pixel tells which
 * picture was loaded, and the menu-choice events tell which keys counted as an answer. The same
 * six keys are played under the command line, the settings file, the default and a folder without
 * English pictures. A recording is covered as well.
 */
#include <cstdlib>

#include "e2e/ScreensRun.h"

namespace {

using namespace TestColours;

// Differs from Quit, which is 22, and from the other menu colours.
constexpr uint8_t EnglishQuit = 60;
// The Y key in scan code set 1.
constexpr uint8_t ScanY = 0x15;

class LanguageRunTest : public ScreensRun {
  protected:
    void SetUp() override {
        ScreensRun::SetUp();
        std::filesystem::create_directories(folder / "data" / "en");
        // Written in capitals while the Dutch file is Quit.gfx, so the program has to find it
        // whatever the case. The box is where the Dutch one is, and one point serves for both.
        WriteBytes(folder / "data" / "en" / "QUIT.GFX", PcxBytes({"Quit.gfx", 0, EnglishQuit, 120, 180, 200, 190}));
    }
    void TearDown() override {
        // Done here and not in the test, so it is also cleared when an ASSERT ends a test early.
        unsetenv("XDG_CONFIG_HOME");
        ScreensRun::TearDown();
    }

    // To the quit question, Esc, back to it, Y: the question shown at After(1) and After(4).
    MenuRun AskTwice(const std::vector<std::string>& extra = {}) {
        // Keys count from 0: 1 and 4 are the two Enters and 2 is Esc. Up from the first entry goes
        // round to the last, quit, so one key reaches it.
        return Run({Scan::Up, Scan::Enter, Scan::Esc, Scan::Up, Scan::Enter, ScanY}, {}, {After(1), After(2), After(4)},
                   extra);
    }

    // Joined into one text for the failure messages, to show which choices were made.
    static std::string Choices(const MenuRun& run) {
        std::string all;
        for (const std::string& c : EventsOf(run.events, "menu-choice")) all += c + "\n";
        return all;
    }
};

// Entries are 20 rows apart, so the cursor is looked for at rows 50, 70 and on to 170 for entry 7.
// The result is 0 if no entry has it.
int CursorEntry(const Capture& c) {
    for (int n = 1; n <= 7; ++n)
        if (CapturedIndex(c.rgb, 94, 50 + 20 * (n - 1)) == Cursor) return n;
    return 0;
}

TEST_F(LanguageRunTest, InEnglishTheQuestionIsEnglishEscRefusesItAndYAnswersIt) {
    const MenuRun run = AskTwice({"--language", "en"});
    ASSERT_EQ(run.program.exitCode, 0) << run.program.err;
    ASSERT_EQ(run.captures.size(), 3u);
    EXPECT_EQ(CapturedIndex(run.captures[0].rgb, 150, 185), EnglishQuit);
    EXPECT_EQ(CapturedIndex(run.captures[1].rgb, 150, 30), MainMenu) << "Esc refused the question";
    // Back on the first entry, so the second Up leads to quit again.
    EXPECT_EQ(CursorEntry(run.captures[1]), 1);
    EXPECT_EQ(CapturedIndex(run.captures[2].rgb, 150, 185), EnglishQuit);
    const auto choices = EventsOf(run.events, "menu-choice");
    // The question was put twice but there is one choice: refusing with Esc makes none.
    ASSERT_EQ(choices.size(), 1u) << Choices(run);
    EXPECT_NE(choices[0].find("\"choice\":7"), std::string::npos);
    const double quitAt = std::stod(choices[0].substr(5));
    // Y is key 5, counted from 0. A choice between its time and one gap later was made by Y, not
    // by the Enter before it.
    EXPECT_GT(quitAt, FirstKey + 5 * KeyGap);
    EXPECT_LT(quitAt, FirstKey + 6 * KeyGap);
}

TEST_F(LanguageRunTest, TheSettingsFileChoosesEnglishToo) {
    std::filesystem::create_directories(folder / "config" / "pibbets");
    const std::string settings = "language en\n";
    WriteBytes(folder / "config" / "pibbets" / "pibbets.conf", std::vector<uint8_t>(settings.begin(), settings.end()));
    // Has to be set before the program starts, and stays for the second run below, which needs the
    // file to say English still.
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    const MenuRun run = AskTwice();
    ASSERT_EQ(run.captures.size(), 3u);
    EXPECT_EQ(CapturedIndex(run.captures[0].rgb, 150, 185), EnglishQuit);
    EXPECT_EQ(EventsOf(run.events, "menu-choice").size(), 1u) << Choices(run);

    // The command line wins over the file.
    const MenuRun dutch = AskTwice({"--language", "nl"});
    ASSERT_EQ(dutch.captures.size(), 3u);
    // The same file with the other option: had the file won, the colour would be 60.
    EXPECT_EQ(CapturedIndex(dutch.captures[0].rgb, 150, 185), Quit);
}

// A recording names its language, and its replay shows that language's pictures, asked or not.
TEST_F(LanguageRunTest, RecordingCarriesItsLanguageAndItsReplayShowsIt) {
    const std::string recording = (folder / "english.replay").string();
    const ProgramRun recorded =
        RunPibbets({"--headless", "--language", "en", "--data", (folder / "data").string(), "--save-dir",
                    (folder / "save").string(), "--run-for", "1", "--record", recording, "PurpleKettle"});
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const std::vector<uint8_t> text = ReadBytes(recording);
    // The line ends on both sides demand a line of its own, not a part of another.
    EXPECT_NE(std::string(text.begin(), text.end()).find("\nlanguage en\n"), std::string::npos);

    WriteReplay(folder / "quit.replay", folder / "data", {{FirstKey, Scan::Up}, {FirstKey + KeyGap, Scan::Enter}}, {});
    const std::vector<uint8_t> dutch = ReadBytes(folder / "quit.replay");
    std::string english(dutch.begin(), dutch.end());
    // WriteReplay writes no language here, so the line is put in directly after the first line of
    // the file.
    english.insert(english.find('\n') + 1, "language en\n");
    WriteBytes(folder / "quit.replay", std::vector<uint8_t>(english.begin(), english.end()));
    // No language option is given, so the English picture can only come from the replay.
    const ProgramRun replayed =
        RunPibbets({"--headless", "--replay", (folder / "quit.replay").string(), "--data", (folder / "data").string(),
                    "--capture-frames", (folder / "frames").string(), "--capture-at", std::to_string(After(1))});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    const auto captures = ReadCaptures(folder / "frames");
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(CapturedIndex(captures[0].rgb, 150, 185), EnglishQuit);
}

TEST_F(LanguageRunTest, DutchIsTheDefaultAndKnowsOnlyJAndN) {
    const MenuRun run = AskTwice();
    ASSERT_EQ(run.program.exitCode, 0) << run.program.err;
    ASSERT_EQ(run.captures.size(), 3u);
    // This includes the capture after Esc, which in Dutch leaves the question standing; in English
    // the menu is back by then.
    for (const Capture& c : run.captures) EXPECT_EQ(CapturedIndex(c.rgb, 150, 185), Quit);
    // Neither Esc nor Y answers, so the question is still open when the run ends.
    EXPECT_TRUE(EventsOf(run.events, "menu-choice").empty()) << Choices(run);
    EXPECT_EQ(EventsOf(run.events, "settings-written").size(), 1u) << "the run ended as its time ran out";
}

TEST_F(LanguageRunTest, AFolderWithoutEnglishPicturesKeepsItsOwnButYStillAnswers) {
    // Takes away what SetUp added, leaving a data folder with Dutch pictures only.
    std::filesystem::remove_all(folder / "data" / "en");
    const MenuRun run = AskTwice({"--language", "en"});
    ASSERT_EQ(run.captures.size(), 3u);
    EXPECT_EQ(CapturedIndex(run.captures[0].rgb, 150, 185), Quit);
    // The run goes on with the pictures there are and says so on standard error.
    EXPECT_NE(run.program.err.find("holds no English pictures"), std::string::npos) << run.program.err;
    // The keys follow the chosen language, not the pictures found: Y still answers under the Dutch
    // question.
    EXPECT_EQ(EventsOf(run.events, "menu-choice").size(), 1u) << Choices(run);
}

} // namespace
