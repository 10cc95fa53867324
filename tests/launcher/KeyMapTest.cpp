/*
 * Checks how key and button lines in a settings text turn into the map from pressed codes to game
 * codes. Apply makes the whole trip each time, from text to Options to KeyMap, and keeps the
 * reported problems beside the map. The tables and checks then pair the two, since a refused line
 * must both be reported once and leave the map as if it had not been written.
 */
#include <gtest/gtest.h>

#include "launcher/KeyMap.h"
#include "launcher/SettingsFile.h"

namespace {

using Moves = std::map<KeyCode, KeyCode>;
using Codes = std::vector<KeyCode>;
constexpr KeyCode Ctrl = 0x1D, Enter = 0x1C, Space = 0x39, Tab = 0x0F, A = 0x1E, P = 0x19, Left = 0xE04B;

struct Outcome {
    std::vector<SettingsProblem> problems;
    KeyMap map;
};

Outcome Apply(const std::string& text) {
    Options options;
    Outcome outcome;
    outcome.problems = ApplySettingsText(text, options);
    outcome.map = BuildKeyMap(options.keyBindings, options.buttonBindings);
    return outcome;
}

TEST(KeyMapTest, KeysMoveAndSwapAndAClashIsOneLineNamingBoth) {
    struct Case {
        std::string text;
        Moves moves;
        int problemLine; // 0: none
        std::string reason;
    };
    const Case cases[] = {
        {"", {}, 0, ""},
        {"key action A\n", {{A, Ctrl}}, 0, ""},
        {"key action left ctrl\nkey pause keypad-0\n", {{Ctrl, Ctrl}, {0x52, P}}, 0, ""},
        // Space is still the next key's: the line is left out.
        {"key action Space\n", {}, 1, "key action Space: next is on Space too; left out"},
        // Unless the next key moves too, before or after.
        {"key action Space\nkey next Tab\n", {{Space, Ctrl}, {Tab, Space}}, 0, ""},
        {"key next Ctrl\nkey action Space\n", {{Ctrl, Space}, {Space, Ctrl}}, 0, ""},
        {"key left A\n# mine\nkey right A\n", {{A, Left}}, 3, "key right A: left is on A too; left out"},
        {"key jump A\n",
         {},
         1,
         "key: no game key 'jump' (left right up down choose action next shift pause menu give-up)"},
        {"key left Hyper\n", {}, 1, "key: no key named 'Hyper'"},
        {"key pause F11\n", {}, 1, "key: F11 and F12 belong to the window"},
        {"key action F6\n", {}, 1, "key: F5 to F8 are the time controls (rewind, fast, pause, step)"},
        {"key give-up f8\n", {}, 1, "key: F5 to F8 are the time controls (rewind, fast, pause, step)"},
        {"key give-up F9\n", {{0x43, 0x44}}, 0, ""},
        {"key left\n", {}, 1, "key takes a game key and a key, as in 'key left A'"},
    };
    for (const Case& c : cases) {
        const Outcome o = Apply(c.text);
        EXPECT_EQ(o.map.keys, c.moves) << c.text;
        if (c.problemLine == 0) {
            // The streamed part runs only when the check fails, so problems[0] is not touched
            // while the list is empty.
            EXPECT_TRUE(o.problems.empty()) << c.text << o.problems[0].reason;
            continue;
        }
        ASSERT_EQ(o.problems.size(), 1u) << c.text;
        EXPECT_EQ(o.problems[0].line, c.problemLine) << c.text;
        EXPECT_EQ(o.problems[0].reason, c.reason);
    }
}

TEST(KeyMapTest, ButtonsStandForGameKeysAndOnlyChooseAndActionShareOne) {
    const KeyMap defaults = Apply("").map;
    // Order matters in this comparison: Enter for choose comes before Ctrl for action.
    EXPECT_EQ(defaults.buttons.at("a"), (Codes{Enter, Ctrl}));
    EXPECT_EQ(defaults.buttons.at("x"), Codes{Space});
    EXPECT_EQ(defaults.buttons.at("rightshoulder"), Codes{0x36});
    EXPECT_FALSE(defaults.buttons.count("y"));

    const Outcome moved = Apply("button next y\nbutton action rightshoulder\n");
    EXPECT_TRUE(moved.problems.empty());
    EXPECT_EQ(moved.map.buttons.at("y"), Codes{Space});
    EXPECT_FALSE(moved.map.buttons.count("x"));
    EXPECT_EQ(moved.map.buttons.at("a"), Codes{Enter});
    EXPECT_EQ(moved.map.buttons.at("rightshoulder"), Codes{Ctrl});

    // The first pause line is reported although a later one succeeds, and the later one still
    // takes effect on b. The capital Y ends up under the lower-case name.
    const Outcome clash = Apply("button pause x\nbutton menu Y\nbutton pause b\n");
    ASSERT_EQ(clash.problems.size(), 1u);
    EXPECT_EQ(clash.problems[0].line, 1);
    EXPECT_EQ(clash.problems[0].reason, "button pause x: next is on x too; left out");
    EXPECT_EQ(clash.map.buttons.at("b"), Codes{P});
    EXPECT_EQ(clash.map.buttons.at("y"), Codes{0x01});
    EXPECT_EQ(clash.map.buttons.at("x"), Codes{Space});
}

} // namespace
