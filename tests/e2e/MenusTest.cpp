/*
 * Drives the game's menus with scripted key presses and checks them in two ways: by the colour of
 * single pixels in captured frames, and by the events the program wrote. Run presses its keys at
 * an even pace, and After(i) gives a capture time following key i, counted from 0; RunKeys takes
 * explicit times instead, for tests that leave the menu for a level. Menu pictures are told apart
 * by one sampled point, and the cursor by probing the rows where it can stand. In menu-choice
 * events 1 is a new game, 2 a loaded one, 7 quitting and 0 a return to the running level.
 */
#include <optional>

#include "e2e/ScreensRun.h"

namespace {

using namespace TestColours;
using MenusTest = ScreensRun;

// Entries lie 20 rows apart, and the probe is two pixels inside the cursor's corner: entry 3 of
// the main menu is sampled at (94, 48 + 40 + 2 = 90). The defaults fit the main menu. The first
// match wins.
int CursorEntry(const Capture& c, int x = 92, int firstY = 48, int entries = 7) {
    for (int n = 1; n <= entries; ++n)
        if (CapturedIndex(c.rgb, x + 2, firstY + 20 * (n - 1) + 2) == Cursor) return n;
    // No cursor at any entry. Entries count from 1, so this never equals an expected one.
    return 0;
}

// A capture Settle after a key: the picture's colour at a point, and the cursor's entry.
struct Look {
    int x, y, index;
};
// Where a menu's cursor column begins, how many entries it has, and which of them should be
// marked; the first three go straight to CursorEntry.
struct CursorAt {
    int x, firstY, entries, entry;
};
CursorAt MainEntry(int entry) { return {92, 48, 7, entry}; }
CursorAt HelpEntry(int entry) { return {86, 82, 4, entry}; }
// One capture and what to check in it. afterKey is an index into the case's keys, and an empty
// optional leaves that check out, as when a message hides the menu.
struct Shot {
    size_t afterKey;
    std::optional<CursorAt> cursor;
    std::optional<Look> look;
};
// Shots are listed in the order of their keys, because capture i is compared with shot i.
struct MenuCase {
    const char* what;
    std::vector<uint8_t> keys;
    std::vector<Shot> shots;
};

// Moves inside the menus that never leave the main menu: no menu choice is made.
TEST_F(MenusTest, CursorMovesEscapesAndTheSavedMessage) {
    const std::vector<MenuCase> cases{
        {"the cursor wraps around both ways",
         {Scan::Up, Scan::Down, Scan::Down, Scan::Up},
         {{0, MainEntry(7), {}}, {1, MainEntry(1), {}}, {2, MainEntry(2), {}}, {3, MainEntry(1), {}}}},
        {"Esc in the first menu goes back to the first entry and stays",
         {Scan::Down, Scan::Down, Scan::Esc},
         {{1, MainEntry(3), {}}, {2, MainEntry(1), Look{150, 30, MainMenu}}}},
        {"the saved message waits for a key other than Enter",
         {Scan::Down, Scan::Down, Scan::Enter, Scan::Enter, Scan::X},
         {{2, {}, Look{150, 185, Saved}}, {3, {}, Look{150, 185, Saved}}, {4, MainEntry(3), Look{150, 185, BackMenu}}}},
        {"Esc leaves the help menu",
         {Scan::Up, Scan::Up, Scan::Enter, Scan::Down, Scan::Esc},
         {{3, HelpEntry(2), {}}, {4, MainEntry(6), Look{150, 30, MainMenu}}}},
    };
    // Each case is a fresh run of the program, so the cursor starts at entry 1 again.
    for (const MenuCase& k : cases) {
        std::filesystem::remove_all(folder / "frames"); // the last case's captures
        std::vector<double> at;
        for (const Shot& shot : k.shots) at.push_back(After(shot.afterKey));
        const MenuRun run = Run(k.keys, {}, at);
        // Must hold before the loop, which indexes captures by shot. A run that ended early would
        // leave fewer.
        ASSERT_EQ(run.captures.size(), k.shots.size()) << k.what;
        for (size_t i = 0; i < k.shots.size(); ++i) {
            const Shot& shot = k.shots[i];
            const Capture& c = run.captures[i];
            const std::string where = std::string(k.what) + ", after key " + std::to_string(shot.afterKey);
            if (shot.cursor) {
                const CursorAt& m = *shot.cursor;
                EXPECT_EQ(CursorEntry(c, m.x, m.firstY, m.entries), m.entry) << where;
            }
            if (shot.look) { EXPECT_EQ(CapturedIndex(c.rgb, shot.look->x, shot.look->y), shot.look->index) << where; }
        }
        // Opening help, saving and pressing Esc in the menus are not reported as choices.
        EXPECT_TRUE(EventsOf(run.events, "menu-choice").empty()) << k.what;
    }
}

TEST_F(MenusTest, CancelledDifficultyChoiceKeepsTheDifficulty) {
    // New game, down to the hardest, Esc; then save, which writes the difficulty in force.
    const MenuRun run = Run({Scan::Enter, Scan::Down, Scan::Down, Scan::Esc, Scan::Down, Scan::Down, Scan::Enter}, {},
                            {After(0), After(2), After(3)});
    ASSERT_EQ(run.captures.size(), 3u);
    EXPECT_EQ(CapturedIndex(run.captures[0].rgb, 150, 30), Difficulty);
    EXPECT_EQ(CursorEntry(run.captures[0], 92, 89, 3), 1);
    EXPECT_EQ(CursorEntry(run.captures[1], 92, 89, 3), 3);
    EXPECT_EQ(CapturedIndex(run.captures[2].rgb, 150, 30), MainMenu);
    EXPECT_EQ(CursorEntry(run.captures[2]), 1);
    EXPECT_TRUE(EventsOf(run.events, "menu-choice").empty());
    const auto saves = EventsOf(run.events, "save");
    ASSERT_EQ(saves.size(), 1u);
    // Difficulties count from 0 in events, while CursorEntry counts entries from 1.
    EXPECT_NE(saves[0].find("\"difficulty\":0,\"level\":1,\"ok\":true"), std::string::npos) << saves[0];
}

TEST_F(MenusTest, DifficultyWrapsAndEnterStartsANewGame) {
    WriteLevel(folder / "data", 1, 5);
    // Up from the first of three entries wraps to the third, which starts the game at difficulty 3
    // - 1 = 2.
    const MenuRun run = Run({Scan::Enter, Scan::Up, Scan::Enter}, {}, {After(1)});
    ASSERT_EQ(run.captures.size(), 1u);
    EXPECT_EQ(CursorEntry(run.captures[0], 92, 89, 3), 3);
    const auto choices = EventsOf(run.events, "menu-choice");
    ASSERT_FALSE(choices.empty());
    EXPECT_NE(choices[0].find("\"choice\":1"), std::string::npos);
    const auto starts = EventsOf(run.events, "level-start");
    ASSERT_FALSE(starts.empty());
    EXPECT_NE(starts[0].find("\"level\":1,\"difficulty\":2"), std::string::npos) << starts[0];
}

TEST_F(MenusTest, SavedGameOutsideTheLevelsIsRefused) {
    // The file holds two bytes, difficulty and then level. 0 and 26 are the nearest values outside
    // levels 1 to 25, and 255 is the largest a byte can hold.
    for (const uint8_t level : {0, 26, 255}) {
        const MenuRun run = Run({Scan::Down, Scan::Enter},
                                {{"PurpleKettle"}, {{"SAVEFILE.DAT", std::vector<uint8_t>{1, level}}}}, {After(1)});
        const auto loads = EventsOf(run.events, "load");
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_NE(loads[0].find("\"ok\":false"), std::string::npos) << loads[0];
        EXPECT_TRUE(EventsOf(run.events, "menu-choice").empty());
        ASSERT_EQ(run.captures.size(), 1u);
        // Down had moved the cursor to entry 2, so finding it on 1 shows that the refusal resets
        // the menu.
        EXPECT_EQ(CursorEntry(run.captures[0]), 1);
    }
}

TEST_F(MenusTest, SwitchesToggleAndShowTheirMarks) {
    // Both switches start off, so that a toggle that works has to show the on mark.
    const ReplayStart start{{"PurpleKettle"}, {{"Settings.Set", std::vector<uint8_t>{0, 0}}}};
    for (const bool card : {true, false}) {
        ReplayStart s = start;
        s.soundCard = card;
        // Three Downs reach the music entry and a fourth the sound entry. The captures come before
        // any toggle, after the music key and after the sound key.
        const MenuRun run = Run({Scan::Down, Scan::Down, Scan::Down, Scan::Enter, Scan::Down, Scan::Enter}, s,
                                {After(2), After(3), After(5)});
        ASSERT_EQ(run.captures.size(), 3u);
        // The on and off marks are sampled at different points, each covered by its own mark, so a
        // missing mark is not mistaken for the other one.
        const auto musicOn = [](const Capture& c) { return CapturedIndex(c.rgb, 173, 109) == MarkOn; };
        const auto musicOff = [](const Capture& c) { return CapturedIndex(c.rgb, 177, 105) == MarkOff; };
        const auto soundOn = [](const Capture& c) { return CapturedIndex(c.rgb, 170, 129) == MarkOn; };
        const auto soundOff = [](const Capture& c) { return CapturedIndex(c.rgb, 174, 125) == MarkOff; };
        EXPECT_TRUE(musicOff(run.captures[0]) && soundOff(run.captures[0]));
        // Without a sound card the key is pressed all the same, but the switch has to stay off.
        EXPECT_EQ(musicOn(run.captures[1]), card);
        EXPECT_EQ(musicOff(run.captures[1]), !card);
        EXPECT_EQ(soundOn(run.captures[2]), card);
        EXPECT_EQ(soundOff(run.captures[2]), !card);
        // Music on before any level: the first group's module, asked for once.
        const auto music = EventsOf(run.events, "music");
        ASSERT_EQ(music.size(), card ? 1u : 0u);
        if (card) { EXPECT_NE(music[0].find("\"module\":\"Music1.mus\""), std::string::npos) << music[0]; }
        const auto written = EventsOf(run.events, "settings-written");
        // Two toggles but a single write, which holds the final state of both; it happens without
        // a card too.
        ASSERT_EQ(written.size(), 1u);
        EXPECT_NE(written[0].find(card ? "\"sound\":1,\"music\":1" : "\"sound\":0,\"music\":0"), std::string::npos)
            << written[0];
    }
}

TEST_F(MenusTest, EachHelpTopicShowsItsPages) {
    // Each X turns one page. The last line tries the wrap in the help menu: from entry 3 up to 2,
    // 1 and 4, down to 1, up to 4, whose Enter returns to the main menu.
    const std::vector<uint8_t> script{
        Scan::Up,    Scan::Up,    Scan::Enter,                      // the help menu
        Scan::Enter, Scan::X,                                       // story
        Scan::Down,  Scan::Enter, Scan::X,     Scan::X,    Scan::X, // the game: three pages
        Scan::Down,  Scan::Enter, Scan::X,                          // controls
        Scan::Up,    Scan::Up,    Scan::Up,    Scan::Down, Scan::Up, Scan::Enter};
    std::vector<double> at;
    // One capture after each key, so a capture's index is also the index of its key in script.
    for (size_t i = 0; i < script.size(); ++i) at.push_back(After(i));
    const MenuRun run = Run(script, {}, at);
    ASSERT_EQ(run.captures.size(), script.size());
    const auto shown = [&](size_t i) { return CapturedIndex(run.captures[i].rgb, 150, 30); };
    const auto helpCursor = [&](size_t i) { return CursorEntry(run.captures[i], 86, 82, 4); };
    const std::vector<std::pair<size_t, int>> pages{{2, HelpMenu},  {3, Story},    {4, HelpMenu}, {6, TheGame},
                                                    {7, TheGame1},  {8, TheGame2}, {9, HelpMenu}, {11, Controls},
                                                    {12, HelpMenu}, {18, MainMenu}};
    for (const auto& [step, picture] : pages) EXPECT_EQ(shown(step), picture) << "after key " << step;
    const std::vector<std::pair<size_t, int>> cursors{{2, 1},  {4, 1},  {9, 2},  {12, 3},
                                                      {14, 1}, {15, 4}, {16, 1}, {17, 4}};
    for (const auto& [step, entry] : cursors) EXPECT_EQ(helpCursor(step), entry) << "after key " << step;
}

// X is neither answer and leaves the question open; N closes it with the cursor back on entry 1,
// so a single Up reaches the quit entry again.
TEST_F(MenusTest, QuitQuestionRefusedWithNAndAnsweredWithJ) {
    const MenuRun run =
        Run({Scan::Up, Scan::Enter, Scan::X, Scan::N, Scan::Up, Scan::Enter, Scan::J}, {}, {After(1), After(3)});
    ASSERT_EQ(run.program.exitCode, 0) << run.program.err;
    ASSERT_EQ(run.captures.size(), 2u);
    EXPECT_EQ(CapturedIndex(run.captures[0].rgb, 150, 185), Quit);
    EXPECT_EQ(CursorEntry(run.captures[1]), 1);
    const auto choices = EventsOf(run.events, "menu-choice");
    // Only the final J may be reported; X and N must not add a choice.
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_NE(choices[0].find("\"choice\":7"), std::string::npos);
    // The five characters skipped are the opening brace and the time's key.
    const double quitAt = std::stod(choices[0].substr(5));
    // J is key 6 counted from 0, so quitting has to fall between its press and the time a seventh
    // key would have come.
    EXPECT_GT(quitAt, FirstKey + 6 * KeyGap);
    EXPECT_LT(quitAt, FirstKey + 7 * KeyGap);
}

TEST_F(MenusTest, EscDuringALevelAndEscAgainResumesItWhereItWas) {
    WriteLevel(folder / "data", 1, 5); // at the hardest, 5 s + 10 s
    // Out of test mode, so that the clock runs out, after the intro: a new game at the
    // hardest; Esc in the level; Esc again in the menu.
    const MenuRun run =
        RunKeys({{8.0, Scan::Enter}, {8.5, Scan::Up}, {9.0, Scan::Enter}, {11.0, Scan::Esc}, {12.0, Scan::Esc}},
                {{}, {}, false}, {10.9, 11.5, 12.5}, {"--run-for", "30"});
    ASSERT_EQ(run.captures.size(), 3u);
    EXPECT_EQ(CapturedIndex(run.captures[1].rgb, 150, 30), MainMenu);
    // Leaves out the top 13 rows, 13 * 320 * 3 = 12480 bytes, which may differ between the two
    // captures.
    const auto playArea = [](const Capture& c) {
        return std::vector<uint8_t>(c.rgb.begin() + 13 * 320 * 3, c.rgb.end());
    };
    EXPECT_EQ(playArea(run.captures[0]), playArea(run.captures[2])) << "the level as it was left";
    EXPECT_EQ(CapturedIndex(run.captures[2].rgb, 150, 170), Scenery);

    const auto starts = EventsOf(run.events, "level-start");
    ASSERT_EQ(starts.size(), 1u) << "resuming builds nothing";
    const auto choices = EventsOf(run.events, "menu-choice");
    // The first choice is the new game, the second the return to the level.
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_NE(choices[1].find("\"choice\":0"), std::string::npos);
    const auto ends = EventsOf(run.events, "level-end");
    ASSERT_FALSE(ends.empty());
    EXPECT_NE(ends[0].find("\"reason\":\"time\""), std::string::npos) << ends[0];
    // The clock stood still in the menu: it runs out 15 s of play after the start.
    const auto seconds = [](const std::string& event) { return std::stod(event.substr(5)); };
    // The pause is taken from the event's own time. If the return is logged at 12.0, one second is
    // subtracted and 15 s of play remain, the level's 5 plus 10.
    const double inMenu = seconds(choices[1]) - 11.0;
    EXPECT_NEAR(seconds(ends[0]) - seconds(starts[0]) - inMenu, 15.0, 0.1);
}

TEST_F(MenusTest, EscThatDismissesTheSavedMessageResumesTheLevel) {
    WriteLevel(folder / "data", 1, 5);
    // Starts a game at the hardest, leaves it with Esc, and saves from entry 3 at 8.5. X would
    // only clear the message; the Esc at 9.0 has to clear it and return to the level as well.
    const MenuRun run = RunKeys({{4.0, Scan::Enter},
                                 {4.5, Scan::Up},
                                 {5.0, Scan::Enter},
                                 {7.0, Scan::Esc},
                                 {7.5, Scan::Down},
                                 {8.0, Scan::Down},
                                 {8.5, Scan::Enter},
                                 {9.0, Scan::Esc}},
                                {}, {8.8}, {});
    ASSERT_EQ(run.captures.size(), 1u);
    EXPECT_EQ(CapturedIndex(run.captures[0].rgb, 150, 185), Saved);
    const auto saves = EventsOf(run.events, "save");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_NE(saves[0].find("\"difficulty\":2,\"level\":1,\"ok\":true"), std::string::npos) << saves[0];
    const auto choices = EventsOf(run.events, "menu-choice");
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_NE(choices[1].find("\"choice\":0"), std::string::npos) << choices[1];
    // A second start would mean that the level had been built anew instead of resumed.
    EXPECT_EQ(EventsOf(run.events, "level-start").size(), 1u);
}

TEST_F(MenusTest, GameSavedInOneRunLoadsInTheNext) {
    WriteLevel(folder / "data", 3, 5);
    const std::vector<std::string> saveDir{"--save-dir", (folder / "save").string()};
    std::vector<std::string> first = saveDir;
    // Only the first run gets these. The second shares just the save folder, so its level 3 and
    // difficulty 1 can come from nowhere but the file.
    first.insert(first.end(), {"--level", "3", "--difficulty", "1"});
    const MenuRun saved =
        RunKeys({{1.5, Scan::Esc}, {2.0, Scan::Down}, {2.5, Scan::Down}, {3.0, Scan::Enter}}, {}, {}, first);
    ASSERT_EQ(EventsOf(saved.events, "save").size(), 1u);
    // Difficulty first, then level.
    EXPECT_EQ(ReadBytes(folder / "save" / "SAVEFILE.DAT"), (std::vector<uint8_t>{1, 3}));

    const MenuRun loaded = Run({Scan::Down, Scan::Enter}, {}, {}, saveDir);
    const auto loads = EventsOf(loaded.events, "load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_NE(loads[0].find("\"difficulty\":1,\"level\":3,\"ok\":true"), std::string::npos) << loads[0];
    const auto choices = EventsOf(loaded.events, "menu-choice");
    ASSERT_FALSE(choices.empty());
    EXPECT_NE(choices[0].find("\"choice\":2"), std::string::npos);
    const auto starts = EventsOf(loaded.events, "level-start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NE(starts[0].find("\"level\":3,\"difficulty\":1"), std::string::npos) << starts[0];
}

} // namespace
