/*
 * Drives the menu without a window: keys, buttons and taps go into a Menu, and the tests look at
 * the action it returns, its page, its rows and its settings. Around that they check what the menu
 * leans on: the progress record and its text form, the lettering and palette colours, the way
 * settings pass through Options to the settings file and back, and the choice of language from the
 * locale. Drawing is checked by reading pixels from a Canvas, and the tap tests find their rows by
 * the cursor drawn there. A Menu that is not told otherwise speaks Dutch, so tests that compare
 * English texts set the language first.
 */
#include <gtest/gtest.h>

#include "host/menu/Lettering.h"
#include "host/menu/MenuFiles.h"
#include "launcher/SettingsFile.h"
#include "host/menu/Menu.h"
#include "host/menu/MenuPicture.h"
#include "host/menu/MenuTexts.h"
#include "host/menu/Progress.h"

namespace {

using Kind = MenuAction::Kind;

// The bounds-checked at() makes a cursor outside the page's rows throw, so the test fails instead
// of reading past the end.
MenuItem ItemAt(const Menu& m) { return m.Rows().at(static_cast<size_t>(m.row)).item; }

// One key press and the state it must leave. The action is compared whole, so a wrong level or
// difficulty fails too; actions that name a level carry Back as their item.
struct Step {
    MenuKey key;
    MenuPage page;
    MenuItem item; // under the cursor afterwards
    MenuAction action;
};

// Each table runs from a freshly opened menu in a level (level 4, medium).
TEST(MenuTest, KeysLeadThroughThePages) {
    const MenuAction none;
    // The steps of a walk build on each other. In the level list the cursor starts on level 4 at
    // difficulty 1; Down makes it 5, Right makes it 2, a second Right changes nothing, and so
    // Choose starts level 5 at difficulty 2. Back then lands on Resume, not on the Levels row it
    // came from.
    const std::vector<std::pair<const char*, std::vector<Step>>> walks = {
        {"back on the main page resumes", {{MenuKey::Back, MenuPage::Main, MenuItem::Resume, {Kind::Resume}}}},
        {"up wraps to quit",
         {{MenuKey::Up, MenuPage::Main, MenuItem::Quit, none},
          {MenuKey::Choose, MenuPage::Main, MenuItem::Quit, {Kind::Quit}}}},
        {"restart is the level played",
         {{MenuKey::Down, MenuPage::Main, MenuItem::Levels, none},
          {MenuKey::Down, MenuPage::Main, MenuItem::Restart, none},
          {MenuKey::Right, MenuPage::Main, MenuItem::Restart, none},
          {MenuKey::Choose, MenuPage::Main, MenuItem::Restart, {Kind::RestartLevel, MenuItem::Back, 4, 1}}}},
        {"the level list opens on the level played, at its difficulty",
         {{MenuKey::Down, MenuPage::Main, MenuItem::Levels, none},
          {MenuKey::Choose, MenuPage::Levels, MenuItem::Level, none},
          {MenuKey::Down, MenuPage::Levels, MenuItem::Level, none},
          {MenuKey::Right, MenuPage::Levels, MenuItem::Level, none},
          {MenuKey::Right, MenuPage::Levels, MenuItem::Level, none}, // hard is the last
          {MenuKey::Choose, MenuPage::Levels, MenuItem::Level, {Kind::StartLevel, MenuItem::Back, 5, 2}},
          {MenuKey::Back, MenuPage::Main, MenuItem::Resume, none}}},
        {"volumes stop at their ends",
         {{MenuKey::Down, MenuPage::Main, MenuItem::Levels, none},
          {MenuKey::Down, MenuPage::Main, MenuItem::Restart, none},
          {MenuKey::Down, MenuPage::Main, MenuItem::Options, none},
          {MenuKey::Choose, MenuPage::Options, MenuItem::Language, none},
          {MenuKey::Down, MenuPage::Options, MenuItem::MasterVolume, none},
          {MenuKey::Right, MenuPage::Options, MenuItem::MasterVolume, none},
          {MenuKey::Left, MenuPage::Options, MenuItem::MasterVolume, {Kind::Changed, MenuItem::MasterVolume}}}},
    };
    for (const auto& [name, steps] : walks) {
        SCOPED_TRACE(name);
        Menu m;
        // Level 4 at difficulty 1 is what both Restart and the level list start from; a menu
        // without a level has no Restart row, as the next test shows.
        m.situation = {4, 1, false};
        m.Open();
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            const MenuAction action = m.Press(steps[i].key);
            EXPECT_EQ(action, steps[i].action);
            EXPECT_EQ(m.page, steps[i].page);
            EXPECT_EQ(ItemAt(m), steps[i].item);
        }
    }
}

TEST(MenuTest, MainPageOffersOnlyWhatTheGameAllows) {
    Menu m;
    m.Open();
    std::vector<MenuItem> items;
    for (const MenuRow& r : m.Rows()) items.push_back(r.item);
    EXPECT_EQ(items, (std::vector<MenuItem>{MenuItem::Resume, MenuItem::Levels, MenuItem::Options, MenuItem::Keys,
                                            MenuItem::SaveReplay, MenuItem::Quit}));
    m.situation = {3, 0, true};
    EXPECT_EQ(m.Rows().size(), items.size() + 2); // restart and watch
    m.situation.inWindow = false;                 // the page's: no replay files, no quitting
    // Of the eight rows, watch, save replay and quit go, which leaves five: one fewer than the six
    // of the first list.
    EXPECT_EQ(m.Rows().size(), items.size() - 1);
    m.page = MenuPage::Options;
    EXPECT_EQ(m.Rows().back().item, MenuItem::Back);
    EXPECT_EQ(m.Rows().size(), 6u); // no window size or shape
}

TEST(MenuTest, OptionValuesChangeAndSayTheirLanguage) {
    Menu m;
    m.page = MenuPage::Options;
    struct Case {
        MenuItem item;
        MenuKey key;
        MenuSettings expected;
    };
    MenuSettings start;
    start.size = 2;
    // Builds the expected settings from the start with one change, so that comparing them whole
    // also catches a key that alters some other option.
    const auto with = [&](auto change) {
        MenuSettings s = start;
        change(s);
        return s;
    };
    const std::vector<Case> cases = {
        {MenuItem::Language, MenuKey::Right, with([](MenuSettings& s) { s.language = "en"; })},
        {MenuItem::MusicVolume, MenuKey::Left, with([](MenuSettings& s) { s.musicVolume = 90; })},
        {MenuItem::AudioFilter, MenuKey::Choose, with([](MenuSettings& s) { s.audioFilter = false; })},
        {MenuItem::Size, MenuKey::Left, with([](MenuSettings& s) { s.size = 1; })},
        {MenuItem::Aspect, MenuKey::Right, with([](MenuSettings& s) { s.aspect = false; })},
    };
    for (const Case& c : cases) {
        m.settings = start;
        const std::vector<MenuRow> rows = m.Rows();
        // The row is looked up by its item, so the cases do not depend on the order of the
        // options.
        m.row = static_cast<int>(
            std::find_if(rows.begin(), rows.end(), [&](const MenuRow& r) { return r.item == c.item; }) - rows.begin());
        EXPECT_EQ(m.Press(c.key), (MenuAction{Kind::Changed, c.item}));
        EXPECT_EQ(m.settings, c.expected);
    }
    m.settings.language = "en";
    m.row = 0;
    EXPECT_EQ(m.Rows()[0].label, "Language");
    EXPECT_EQ(m.Rows()[0].value, "English");
    // Full screen lies one step past the largest scale: the first Right moves there, and the
    // second finds nothing further and reports no change.
    m.settings.size = MaxScale;
    m.row = 5;
    ASSERT_EQ(ItemAt(m), MenuItem::Size);
    EXPECT_EQ(m.Press(MenuKey::Right).kind, Kind::Changed);
    EXPECT_EQ(m.settings.size, SizeFullScreen);
    EXPECT_EQ(m.Press(MenuKey::Right).kind, Kind::None);
    EXPECT_EQ(m.Rows()[5].value, "full screen");
}

// Gives a menu that waits for the new key or button of the named game key. The rows of the Keys
// page stand in the order of GameKeyNames, so the name's index is its row. A name that is not in
// the list would put the cursor just past the last game key.
Menu ListeningFor(const std::string& gameKey) {
    Menu m;
    m.page = MenuPage::Keys;
    const std::vector<std::string> names = GameKeyNames();
    m.row = static_cast<int>(std::find(names.begin(), names.end(), gameKey) - names.begin());
    m.Press(MenuKey::Choose);
    EXPECT_TRUE(m.Listening());
    return m;
}

TEST(MenuTest, KeyPressedForAGameKeyMovesItUnlessAnotherHasIt) {
    struct Case {
        const char* gameKey;
        KeyCode key;
        bool taken;
        const char* message;
    };
    const Case cases[] = {
        {"action", 0x1E, true, ""},                               // A
        {"action", 0x39, false, "space already moves next"},      // Space is next's
        {"left", 0x1D, false, "ctrl already moves action"},       // Ctrl is action's
        {"left", 0xE04B, true, ""},                               // its own key again
        {"pause", 0x3F, false, "that key belongs to the window"}, // F5
        {"pause", 0x58, false, "that key belongs to the window"}, // F12
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gameKey) + " " + std::to_string(c.key));
        Menu m = ListeningFor(c.gameKey);
        // Set after listening began but before the press: the message is worded when the key is
        // refused, in the language of that moment.
        m.settings.language = "en";
        const MenuAction action = m.PressKey(c.key);
        EXPECT_EQ(action.kind, c.taken ? Kind::Changed : Kind::None);
        EXPECT_EQ(m.message, c.message);
        // A refused key leaves the menu listening, so the player can try another at once; a key
        // that is taken ends it.
        EXPECT_EQ(m.Listening(), !c.taken);
        // Holds both ways: a taken key is now the binding, a refused one is not. Pressing a game
        // key's own key again counts as taken, not as a clash with itself.
        EXPECT_EQ(KeyOfGameKey(m.settings.keys, c.gameKey) == c.key, c.taken);
    }
}

TEST(MenuTest, ButtonsMayBeSharedOnlyByChooseAndAction) {
    Menu m = ListeningFor("next");
    m.settings.language = "en";
    EXPECT_EQ(m.PressButton("b").kind, Kind::None);
    EXPECT_EQ(m.message, "b already moves game menu");
    EXPECT_EQ(m.PressButton("back").kind, Kind::None); // opens this menu
    EXPECT_EQ(m.PressButton("y").kind, Kind::Changed);
    // The new button replaces the old one, x, instead of joining it in the list.
    EXPECT_EQ(ButtonsOfGameKey(m.settings.buttons, "next"), std::vector<std::string>{"y"});

    Menu choose = ListeningFor("choose");
    ASSERT_EQ(choose.PressButton("x").kind, Kind::None); // next's
    // While listening, Back gives up the wait, and the binding stays as it was.
    choose.Press(MenuKey::Back);
    EXPECT_FALSE(choose.Listening());
    EXPECT_EQ(ButtonsOfGameKey(choose.settings.buttons, "action"), std::vector<std::string>{"a"});
}

TEST(MenuTest, ProgressKeepsTheBestOfEachDifficulty) {
    Progress p;
    EXPECT_TRUE(NoteLevelStart(p, 2, 1));
    EXPECT_FALSE(NoteLevelStart(p, 2, 1));
    EXPECT_FALSE(NoteLevelStart(p, 26, 0));
    EXPECT_FALSE(NoteLevelEnd(p, 2, 3, 1, 1, true, 10));
    // The record changes although the level was lost, because the number of creatures at the
    // start, 3, is new. The best values stay at -1, since they count passes only.
    EXPECT_TRUE(NoteLevelEnd(p, 2, 1, 0, 3, false, 400)); // lost: reached only
    EXPECT_EQ(p.At(2, 1), (LevelRecord{true, false, -1, 3, -1}));
    EXPECT_TRUE(NoteLevelEnd(p, 2, 1, 2, 3, true, 100));
    EXPECT_TRUE(NoteLevelEnd(p, 2, 1, 1, 3, true, 300)); // less saved, more time left
    EXPECT_FALSE(NoteLevelEnd(p, 2, 1, 1, 3, true, 200));
    // The two bests are kept apart: the 2 saved come from the first pass and the 300 frames from
    // the second.
    EXPECT_EQ(p.At(2, 1), (LevelRecord{true, true, 2, 3, 300}));
    EXPECT_FALSE(p.At(2, 0).reached);
    // The last level at the last difficulty, reached but not passed, so the text form below also
    // has to carry the far corner of the table and a record without bests.
    NoteLevelStart(p, 25, 2);

    EXPECT_EQ(ParseProgress(FormatProgress(p)), p);
    // Only the first line reads. The second breaks off, and must not undo the first; the third has
    // a difficulty out of range, and the fourth a word that is no state.
    const Progress damaged = ParseProgress("2 1 passed 2 3 300\n2 1 passed\n9 9 passed 1 1 1\n7 0 won 1 1 1\n");
    Progress expected;
    expected.At(2, 1) = p.At(2, 1);
    EXPECT_EQ(damaged, expected);

    Menu m;
    m.progress = p;
    m.page = MenuPage::Levels;
    m.difficulty = 1;
    // In this list the row number is the level number. 300 frames at 35 a second are 8.57 seconds,
    // shown rounded down as 0:08.
    EXPECT_EQ(m.Rows()[2].value, "gehaald 2/3 0:08 over");
    EXPECT_EQ(m.Rows()[3].value, "nog niet");
}

TEST(MenuTest, LetteringDrawsTheFontsInk) {
    const Lettering font = ParseLettering("glyph I\n#\n#\n\nglyph ë\n#.#\n.#.\n\nglyph space\n..\n");
    // Letters are 1, 3 and 2 columns wide with one empty column between neighbours and none after
    // the last: 10 in all. The ë is two bytes in UTF-8 but must count as one letter.
    EXPECT_EQ(font.Width("Ië I"), 1 + 1 + 3 + 1 + 2 + 1 + 1);
    Canvas c;
    font.Draw(c, 10, 20, "ëI", 0xFFFFFF);
    EXPECT_EQ(c.At(10, 20), 0xFFFFFFu);
    EXPECT_EQ(c.At(11, 20), 0u);
    EXPECT_EQ(c.At(11, 21), 0xFFFFFFu);
    EXPECT_EQ(c.At(14, 21), 0xFFFFFFu);  // I after the 3 wide ë and a column apart
    font.Draw(c, 318, 199, "ëëë", 0xFF); // clipped, not written past the canvas
    EXPECT_EQ(c.At(318, 199), 0xFFu);
    EXPECT_FALSE(MenuLettering().glyphs.empty());

    // Components run from 0 to 63 and are widened to a byte as v * 4 + v / 16: 34 becomes 136 + 2
    // = 0x8A. Index 1 of the ramp gives its second colour, 8 14 34.
    EXPECT_EQ(PaletteColour("colour plank 15 42 27 12\nramp sky 32 16 2 3 14 8 14 34\n", "sky", 1), 0x20388Au);
    EXPECT_EQ(PaletteColour("colour plank 15 42 27 12\n", "plank"), 0xAA6D30u);
}

// What the menu writes reads back as the same options, comments and all.
TEST(MenuTest, SettingsWrittenByTheMenuReadBack) {
    MenuSettings s;
    s.language = "en";
    s.musicVolume = 30;
    s.audioFilter = false;
    s.size = SizeFullScreen;
    s.aspect = false;
    s.keys = {{"action", "a", 0x1E, 0}};
    s.buttons = {{"next", "y", 0}};
    Options written;
    // A blank and a # within the value must come through the text unharmed. Neither this option
    // nor keepRunning is set from the menu, so they also show that its changes leave the rest
    // alone.
    written.dataDir = "/my data#2";
    written.keepRunning = true;
    // Each call carries over one item's setting. The buttons have no item of their own in this
    // list and go along with Keys.
    for (MenuItem item : {MenuItem::Language, MenuItem::MusicVolume, MenuItem::AudioFilter, MenuItem::Size,
                          MenuItem::Aspect, MenuItem::Keys})
        ApplyMenuSetting(s, item, written);
    Options read;
    EXPECT_TRUE(ApplySettingsText(SettingsText(written), read).empty()) << SettingsText(written);
    // Reading notes the line a binding stood on, which the menu's own bindings do not have; it is
    // cleared so that the comparison sees only the bindings.
    for (KeyBinding& b : read.keyBindings) b.line = 0;
    for (ButtonBinding& b : read.buttonBindings) b.line = 0;
    EXPECT_EQ(MenuSettingsOf(read), s);
    EXPECT_EQ(read.dataDir, written.dataDir);
    EXPECT_TRUE(read.keepRunning);
    EXPECT_FALSE(read.skipIntro);

    // The menu's one size value stands for two options, scale and fullscreen. Going from full
    // screen back to 3 must therefore also switch fullscreen off, or the scale would be written
    // without effect.
    s.size = 3;
    ApplyMenuSetting(s, MenuItem::Size, written);
    Options again;
    ApplySettingsText(SettingsText(written), again);
    EXPECT_EQ(again.scale, 3);
    EXPECT_FALSE(again.fullscreen);
}

// Null, empty and "C" name no language, and the next argument is asked. A language the menu does
// not have gives "nl", while no locale at all gives an empty string, so a caller can tell the two
// apart.
TEST(MenuTest, LanguageFollowsTheFirstLocaleThatNamesOne) {
    EXPECT_EQ(LanguageOfLocale(nullptr, nullptr, nullptr), "");
    EXPECT_EQ(LanguageOfLocale(nullptr, nullptr, "en_GB.UTF-8"), "en");
    EXPECT_EQ(LanguageOfLocale("nl_NL.UTF-8", "en_US", "en_US"), "nl");
    EXPECT_EQ(LanguageOfLocale("", "en_US", "nl_BE"), "en");
    EXPECT_EQ(LanguageOfLocale("C", nullptr, "en_US.UTF-8"), "en");
    EXPECT_EQ(LanguageOfLocale(nullptr, nullptr, "de_DE"), "nl");
}

TEST(MenuTest, DrawnMenuShowsItsPageOverTheDimmedPicture) {
    Canvas c;
    std::fill(c.pixels.begin(), c.pixels.end(), 0xC8C8C8u);
    Menu m;
    m.Open();
    DrawMenu(c, m);
    // Dimming leaves 35 per cent: 0xC8 is 200, and 70 is 0x46.
    EXPECT_EQ(c.At(2, 2), 0x464646u); // dimmed, outside the panel
    // The column of the first gold pixel in row 100, the panel's left edge. Were there none in
    // that row, the search would run on into later rows and give 320 or more, which the upper
    // bound below rejects.
    const int edge = static_cast<int>(std::find(c.pixels.begin() + 100 * 320, c.pixels.end(), MenuColour("gold", 2)) -
                                      c.pixels.begin()) -
                     100 * 320;
    EXPECT_GT(edge, 20); // the panel leaves the game in sight
    EXPECT_LT(edge, 100);
    EXPECT_NE(std::count(c.pixels.begin(), c.pixels.end(), MenuColour("violet", 1)), 0); // the cursor
}

TEST(MenuTest, PauseMarkAndHintStayInTheirCorners) {
    Canvas c;
    DrawPauseMark(c);
    DrawMenuHint(c, "en");
    // Counts the pixels that are not black in a box whose right and lower bounds are excluded; the
    // canvas starts black, so these are what was drawn.
    const auto inked = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += c.At(x, y) != 0;
        return n;
    };
    EXPECT_EQ(c.At(306, 10), MenuColour("white")); // a bar of the mark
    EXPECT_GT(inked(0, 180, 60, 200), 100);        // the hint's box
    EXPECT_EQ(inked(0, 0, 300, 180), 0);           // nothing else
}

// A tap finds the row drawn under it, on a scrolled page too.
TEST(MenuTest, TapsChooseTheRowUnderThemAndSetValuesByHalves) {
    Menu m;
    m.page = MenuPage::Levels;
    m.row = 20; // scrolled: the list shows from row 14
    Canvas c;
    DrawMenu(c, m);
    const Rgb cursor = MenuColour("violet", 1);
    int cursorY = -1;
    // Going down the middle column, the first pixel in the cursor's colour is the top of its bar.
    // The taps add 4 to land inside the row and whole line heights to reach its neighbours.
    for (int y = 0; y < CanvasHeight && cursorY < 0; ++y)
        if (c.At(CanvasWidth / 2, y) == cursor) cursorY = y;
    ASSERT_GE(cursorY, 0);
    EXPECT_EQ(MenuRowAt(m, CanvasWidth / 2, cursorY + 4), 20);
    EXPECT_EQ(MenuRowAt(m, CanvasWidth / 2, cursorY + 4 + Lettering::LineHeight), 21);
    EXPECT_EQ(MenuRowAt(m, 1, cursorY + 4), -1);
    // One tap both moves to the row and chooses it: a line above row 20 is level 19, started at
    // the menu's difficulty, 0.
    EXPECT_EQ(TouchMenu(m, CanvasWidth / 2, cursorY + 4 - Lettering::LineHeight),
              (MenuAction{MenuAction::Kind::StartLevel, MenuItem::Back, 19, 0}));

    m.page = MenuPage::Options;
    m.row = 0;
    // The old page has to go first, or the search for the cursor could find the bar left from the
    // level list.
    c = Canvas{};
    DrawMenu(c, m);
    int top = -1;
    for (int y = 0; y < CanvasHeight && top < 0; ++y)
        if (c.At(CanvasWidth / 2, y) == cursor) top = y;
    // Music volume is the third row, two lines below the language row that holds the cursor. A tap
    // left of the middle lowers it from 100 to 90, one to the right raises it again.
    const int music = top + 4 + 2 * Lettering::LineHeight;
    EXPECT_EQ(TouchMenu(m, 100, music).kind, MenuAction::Kind::Changed);
    EXPECT_EQ(m.settings.musicVolume, 90);
    TouchMenu(m, 220, music);
    EXPECT_EQ(m.settings.musicVolume, 100);
    EXPECT_EQ(TouchMenu(m, 2, 2), MenuAction{}); // outside: back to the main page
    EXPECT_EQ(m.page, MenuPage::Main);
}

} // namespace
