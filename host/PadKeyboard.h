// Game controllers as an ordinary keyboard: every input stands for keys, and a key goes down
// when the first input standing for it does and up when the last one is let go. Controllers
// are plain numbers and keys USB HID usages, so the window's and the browser's hosts share it.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <vector>

#include "launcher/KeyMap.h"

// The buttons the key map names, numbered as SDL numbers them so that the window host hands
// its events over as they come.
enum PadButton {
    PadA,
    PadB,
    PadX,
    PadY,
    PadBack,
    PadGuide,
    PadStart,
    PadLeftStick,
    PadRightStick,
    PadLeftShoulder,
    PadRightShoulder,
    PadDpadUp,
    PadDpadDown,
    PadDpadLeft,
    PadDpadRight,
    PadButtonCount
};
static_assert(PadButtonNames.size() == PadButtonCount, "a name for every button");
// The left stick's axes, in SDL's numbering and the browser's standard layout alike.
constexpr int PadAxisLeftX = 0;
constexpr int PadAxisLeftY = 1;

// The button at an index of the browser's standard controller layout; -1 for the triggers
// (axes to SDL, so no keys) and anything past the layout.
int PadButtonOfStandard(int index);

// Buttons, then the left stick's four directions.
constexpr int PadStickUp = PadButtonCount;
constexpr int PadInputCount = PadStickUp + 4;

struct PadKeyboard {
    // The buttons as the map has them (by default: the d-pad as the arrows, A as Enter and
    // Ctrl, X as Space, B as Esc, Start as P, the shoulders as the Shift keys); the stick is
    // always the arrows.
    explicit PadKeyboard(const KeyMap& map = BuildKeyMap({}, {}));

    std::map<int32_t, std::bitset<PadInputCount>> held;
    std::array<uint8_t, 256> holds{};                   // by usage: how many inputs hold it
    std::array<std::vector<int>, PadInputCount> keysOf; // the usages each input stands for

    std::vector<uint8_t> Button(int32_t pad, int button, bool down);
    // `value` from -32768 (left, up) to 32767.
    std::vector<uint8_t> Axis(int32_t pad, int axis, int16_t value);
    // The controller went away: whatever it held is let go.
    std::vector<uint8_t> Removed(int32_t pad);

  private:
    std::vector<uint8_t> Set(int32_t pad, int input, bool down);
};
