/*
 * Checks the way from a host key or controller input to the bytes a PC keyboard would send.
 * ScanCodeBytes turns one SDL key going down or up into bytes, and PadKeyboard does the same for
 * the game keys that buttons and the stick stand for. A key map can redirect either: a remap table
 * is looked up before ScanCodeBytes, while PadKeyboard is built with the map. PadKeyboard
 * remembers what is held, so within its tests each expectation rests on the calls before it and
 * their order matters. An empty result means nothing is sent.
 */
#include <gtest/gtest.h>

#include "host/PadKeyboard.h"
#include "host/ScanCodes.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ScanCodesTest, KeysSendTheirMakeAndBreakCodes) {
    struct Case {
        SDL_Scancode key;
        Bytes make, release;
    };
    // A release is the make code with bit 7 set, so 0x1E gives 0x9E, and a 0xE0 prefix is repeated
    // unchanged. The prefix alone tells Up from keypad 8, as both use 0x48. Print Screen lets go
    // of its two codes in reverse order. Pause sends make and break together on the press, which
    // leaves nothing for its release.
    for (const Case& c : {
             Case{SDL_SCANCODE_A, {0x1E}, {0x9E}},
             Case{SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
             Case{SDL_SCANCODE_RETURN, {0x1C}, {0x9C}},
             Case{SDL_SCANCODE_F12, {0x58}, {0xD8}},
             Case{SDL_SCANCODE_KP_8, {0x48}, {0xC8}},
             Case{SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
             Case{SDL_SCANCODE_INSERT, {0xE0, 0x52}, {0xE0, 0xD2}},
             Case{SDL_SCANCODE_PAGEDOWN, {0xE0, 0x51}, {0xE0, 0xD1}},
             Case{SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
             Case{SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
             Case{SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
             Case{SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
             Case{SDL_SCANCODE_PRINTSCREEN, {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
             Case{SDL_SCANCODE_PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
             Case{SDL_SCANCODE_AUDIOPLAY, {}, {}},
         }) {
        // No modifier is held here, because Ctrl changes what Pause sends and Alt what Print
        // Screen sends.
        EXPECT_EQ(ScanCodeBytes(c.key, true, KMOD_NONE), c.make) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(ScanCodeBytes(c.key, false, KMOD_NONE), c.release) << SDL_GetScancodeName(c.key);
    }
}

TEST(ScanCodesTest, CtrlMakesPauseBreakAndAltMakesPrintScreenSysRq) {
    // The press already carries the break code, 0x46 with bit 7 set being 0xC6.
    EXPECT_EQ(ScanCodeBytes(SDL_SCANCODE_PAUSE, true, KMOD_LCTRL), (Bytes{0xE0, 0x46, 0xE0, 0xC6}));
    // With Alt the key shrinks to one unprefixed code, and press and release have to be asked with
    // the same modifier to match: 0x54, then 0xD4.
    EXPECT_EQ(ScanCodeBytes(SDL_SCANCODE_PRINTSCREEN, true, KMOD_RALT), Bytes{0x54});
    EXPECT_EQ(ScanCodeBytes(SDL_SCANCODE_PRINTSCREEN, false, KMOD_RALT), Bytes{0xD4});
}

TEST(PadKeyboardTest, AChoosesAndActsAtOnce) {
    PadKeyboard pads;
    // One button holds two keys down, Enter (0x1C) and Ctrl (0x1D), and lets go of both in the
    // same order.
    EXPECT_EQ(pads.Button(0, SDL_CONTROLLER_BUTTON_A, true), (Bytes{0x1C, 0x1D}));
    EXPECT_EQ(pads.Button(0, SDL_CONTROLLER_BUTTON_A, true), Bytes{}); // no change
    EXPECT_EQ(pads.Button(0, SDL_CONTROLLER_BUTTON_A, false), (Bytes{0x9C, 0x9D}));
    EXPECT_EQ(pads.Button(0, SDL_CONTROLLER_BUTTON_START, true), Bytes{0x19});
    EXPECT_EQ(pads.Button(0, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true), Bytes{0x36});
    EXPECT_EQ(pads.Button(0, SDL_CONTROLLER_BUTTON_Y, true), Bytes{});
}

// A key stays down while any input standing for it is held, on any controller.
TEST(PadKeyboardTest, ArrowIsUpOnlyWhenTheLastInputForItIsLetGo) {
    PadKeyboard pads;
    EXPECT_EQ(pads.Button(0, SDL_CONTROLLER_BUTTON_DPAD_UP, true), (Bytes{0xE0, 0x48}));
    // Up is negative on this axis. The D-pad already holds the arrow, so a second make code would
    // be a repeat and none is sent.
    EXPECT_EQ(pads.Axis(0, SDL_CONTROLLER_AXIS_LEFTY, -20000), Bytes{});
    EXPECT_EQ(pads.Button(1, SDL_CONTROLLER_BUTTON_DPAD_UP, true), Bytes{});
    EXPECT_EQ(pads.Button(0, SDL_CONTROLLER_BUTTON_DPAD_UP, false), Bytes{});
    // Removing a controller lets go of what it held, but the stick of controller 0 still keeps the
    // arrow down.
    EXPECT_EQ(pads.Removed(1), Bytes{});
    EXPECT_EQ(pads.Axis(0, SDL_CONTROLLER_AXIS_LEFTY, 0), (Bytes{0xE0, 0xC8}));
}

TEST(PadKeyboardTest, StickHasHysteresisAndSwingsAcross) {
    PadKeyboard pads;
    struct Step {
        int16_t x;
        Bytes sent;
    };
    // The arrow goes down somewhere above 15000 and up again somewhere below 13000, so a stick
    // trembling between the two sends nothing. A swing from one end to the other in a single
    // report releases Left (0xCB) before it presses Right (0x4D), so the two are never down
    // together.
    for (const Step& s : {Step{15000, {}}, Step{17000, {0xE0, 0x4D}}, Step{13000, {}}, Step{11000, {0xE0, 0xCD}},
                          Step{-32768, {0xE0, 0x4B}}, Step{32767, {0xE0, 0xCB, 0xE0, 0x4D}}})
        EXPECT_EQ(pads.Axis(0, SDL_CONTROLLER_AXIS_LEFTX, s.x), s.sent) << s.x;
    EXPECT_EQ(pads.Axis(0, SDL_CONTROLLER_AXIS_RIGHTX, -32768), Bytes{});
    // The last swing left Right held. Removal has to release it, or the game would go on seeing
    // the key down.
    EXPECT_EQ(pads.Removed(0), (Bytes{0xE0, 0xCD}));
}

// The browser's standard layout reaches the buttons SDL would name; the triggers are axes to
// SDL and stand for no key.
TEST(PadKeyboardTest, StandardLayoutIndicesAreSdlsButtons) {
    // An index with no button gives -1, both inside the range (the triggers at 6 and 7) and
    // outside it (17 and -1).
    const std::pair<int, int> cases[] = {{0, SDL_CONTROLLER_BUTTON_A},
                                         {1, SDL_CONTROLLER_BUTTON_B},
                                         {2, SDL_CONTROLLER_BUTTON_X},
                                         {3, SDL_CONTROLLER_BUTTON_Y},
                                         {4, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
                                         {5, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
                                         {6, -1},
                                         {7, -1},
                                         {8, SDL_CONTROLLER_BUTTON_BACK},
                                         {9, SDL_CONTROLLER_BUTTON_START},
                                         {10, SDL_CONTROLLER_BUTTON_LEFTSTICK},
                                         {11, SDL_CONTROLLER_BUTTON_RIGHTSTICK},
                                         {12, SDL_CONTROLLER_BUTTON_DPAD_UP},
                                         {13, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
                                         {14, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
                                         {15, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
                                         {16, SDL_CONTROLLER_BUTTON_GUIDE},
                                         {17, -1},
                                         {-1, -1}};
    for (const auto& [index, button] : cases) EXPECT_EQ(PadButtonOfStandard(index), button) << index;
    // Buttons past those the map names never reach the stick's inputs.
    PadKeyboard pads;
    EXPECT_EQ(pads.Button(0, SDL_CONTROLLER_BUTTON_PADDLE1, true), Bytes{});
    EXPECT_EQ(pads.Button(0, PadStickUp, true), Bytes{});
}

} // namespace

namespace {

TEST(KeyMapHostTest, AMovedKeySendsTheGameKeyAndTheRestSendThemselves) {
    // Space is already the key for another action, so moving "left" there is dropped while the
    // move of "action" to A still holds.
    const KeyRemap remap = RemapKeys(BuildKeyMap({{"action", "A", 0x1E, 1}, {"left", "Space", 0x39, 2}}, {}).keys);
    EXPECT_EQ(remap[SDL_SCANCODE_A], SDL_SCANCODE_LCTRL);
    EXPECT_EQ(remap[SDL_SCANCODE_SPACE], SDL_SCANCODE_SPACE) << "left on Space clashes with next: left out";
    // The usual key for the action keeps working beside the new one.
    EXPECT_EQ(remap[SDL_SCANCODE_LCTRL], SDL_SCANCODE_LCTRL);
    // The remap is applied first, so A sends Ctrl's 0x1D and not its own 0x1E.
    EXPECT_EQ(ScanCodeBytes(remap[SDL_SCANCODE_A], true, KMOD_NONE), Bytes{0x1D});
}

TEST(KeyMapHostTest, ControllerButtonsFollowTheMap) {
    // Moving "action" to Back takes it off A, which then sends only Enter's 0x1C instead of 0x1C
    // and 0x1D. Keys differ: there the old key keeps its action.
    PadKeyboard pads(BuildKeyMap({}, {{"next", "y", 1}, {"action", "back", 2}}));
    EXPECT_EQ(pads.Button(0, SDL_CONTROLLER_BUTTON_Y, true), Bytes{0x39});
    EXPECT_EQ(pads.Button(0, SDL_CONTROLLER_BUTTON_X, true), Bytes{});
    EXPECT_EQ(pads.Button(0, SDL_CONTROLLER_BUTTON_A, true), Bytes{0x1C});
    EXPECT_EQ(pads.Button(0, SDL_CONTROLLER_BUTTON_BACK, true), Bytes{0x1D});
}

} // namespace
