// Game controllers as an ordinary keyboard: every input stands for keys, and a key goes down
// when the first input standing for it does and up when the last one is let go.
#pragma once

#include <SDL.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <vector>

#include "launcher/KeyMap.h"

// Buttons by number, then the left stick's four directions.
constexpr int PadStickUp = SDL_CONTROLLER_BUTTON_MAX;
constexpr int PadInputCount = PadStickUp + 4;

struct PadKeyboard {
    // The buttons as the map has them (by default: the d-pad as the arrows, A as Enter and
    // Ctrl, X as Space, B as Esc, Start as P, the shoulders as the Shift keys); the stick is
    // always the arrows.
    explicit PadKeyboard(const KeyMap& map = BuildKeyMap({}, {}));

    std::map<SDL_JoystickID, std::bitset<PadInputCount>> held;
    std::array<uint8_t, SDL_NUM_SCANCODES> holds{};
    std::array<std::vector<SDL_Scancode>, PadInputCount> keysOf; // what each input stands for

    std::vector<uint8_t> Button(SDL_JoystickID pad, int button, bool down);
    std::vector<uint8_t> Axis(SDL_JoystickID pad, int axis, int16_t value);
    // The controller went away: whatever it held is let go.
    std::vector<uint8_t> Removed(SDL_JoystickID pad);

  private:
    std::vector<uint8_t> Set(SDL_JoystickID pad, int input, bool down);
};
