// The game's keyboard handler on interrupt 9 and the one-byte key flags it keeps. Each
// flag has one writer, the handler (and InstallKeyboard's clearing); readers poll them.
#pragma once

#include <array>
#include <cstdint>

#include "platform/Machine.h"
#include "platform/Runtime.h"
#include "platform/StartState.h"

struct KeyboardState {
    uint8_t KeyEsc = 0, KeyEnter = 0, KeySpace = 0, KeyTab = 0, KeyP = 0;
    uint8_t KeyQ = 0; // follows Q, both ways
    uint8_t KeyCtrl = 0, KeyAlt = 0, KeyShift = 0, KeyLeftShift = 0, KeyRightShift = 0;
    uint8_t KeyScan5C = 0, KeyScan5D = 0;
    uint8_t AnyKeyDown = 0;
    std::array<uint8_t, 10> ArrowPad{};     // 1..9 as the numeric keypad: 8 up, 2 down, 4, 6
    std::array<uint8_t, 10> LetterPad{};    // W, X, A, D at 8, 2, 4, 6
    std::array<uint8_t, 13> FunctionKeys{}; // 1..12
    uint8_t KeyboardInstalled = 0;
    uint8_t KeyboardPassOn = 0;
    InterruptHandler SavedKeyboardVector = nullptr;
    ExitStep SavedExitStep = nullptr;
    bool operator==(const KeyboardState&) const = default;
};

inline KeyboardState Keyboard;
inline RegisteredState KeyboardStart{PlainState<Keyboard>("Keyboard", StateOwner::Program)};

void KeyboardStartup();
void KeyboardHandler();
void InstallKeyboard();
void RemoveKeyboard();
// Blocks until a key has been pressed and released; without the handler through the BIOS.
void WaitKeyStroke();
