/*
 * Turns the scan codes that arrive on the keyboard interrupt into flags in the shared Keyboard
 * state, which the game polls. KeyboardStartup comes first and hooks the exit chain;
 * InstallKeyboard then takes the vector, and RemoveKeyboard gives it back, called directly or by
 * the exit step. WaitKeyStroke works from the flags while the handler is installed and from the
 * BIOS otherwise.
 */
#include "input/Keyboard.h"

#include <array>

#include "platform/Bios.h"
#include "platform/KeyboardController.h"
#include "platform/Pic.h"
#include "platform/PortBus.h"
#include "platform/Runtime.h"

namespace {

constexpr uint8_t KeyboardVector = 9;
constexpr uint8_t EndOfInterrupt = 0x20;
constexpr uint8_t BreakBit = 0x80;

using FlagOf = uint8_t& (*)(KeyboardState&);

struct ScanRow {
    uint8_t make;
    FlagOf flag;
};

// Pad and index are template arguments, so each instance is a plain function whose address fits a
// FlagOf in the table.
template <std::array<uint8_t, 10> KeyboardState::*Pad, int Index> uint8_t& PadFlag(KeyboardState& k) {
    return (k.*Pad)[Index];
}

template <int Index> uint8_t& FunctionKey(KeyboardState& k) { return k.FunctionKeys[Index]; }

// Make codes of scan code set 1; a key's break code is its make code + 0x80. The 0xE0
// prefix has no row, so the separate cursor keys, right Ctrl and Alt and the keypad's
// Enter act as their main-block twins.
constexpr ScanRow ScanRows[] = {
    {0x01, [](KeyboardState& k) -> uint8_t& { return k.KeyEsc; }},
    {0x1C, [](KeyboardState& k) -> uint8_t& { return k.KeyEnter; }},
    {0x39, [](KeyboardState& k) -> uint8_t& { return k.KeySpace; }},
    {0x0F, [](KeyboardState& k) -> uint8_t& { return k.KeyTab; }},
    {0x19, [](KeyboardState& k) -> uint8_t& { return k.KeyP; }},
    {0x10, [](KeyboardState& k) -> uint8_t& { return k.KeyQ; }},
    {0x1D, [](KeyboardState& k) -> uint8_t& { return k.KeyCtrl; }},
    {0x38, [](KeyboardState& k) -> uint8_t& { return k.KeyAlt; }},
    {0x2A, [](KeyboardState& k) -> uint8_t& { return k.KeyLeftShift; }},
    {0x36, [](KeyboardState& k) -> uint8_t& { return k.KeyRightShift; }},
    {0x5C, [](KeyboardState& k) -> uint8_t& { return k.KeyScan5C; }},
    {0x5D, [](KeyboardState& k) -> uint8_t& { return k.KeyScan5D; }},
    {0x50, PadFlag<&KeyboardState::ArrowPad, 2>},
    {0x4B, PadFlag<&KeyboardState::ArrowPad, 4>},
    {0x4D, PadFlag<&KeyboardState::ArrowPad, 6>},
    {0x48, PadFlag<&KeyboardState::ArrowPad, 8>},
    {0x2D, PadFlag<&KeyboardState::LetterPad, 2>},
    {0x1E, PadFlag<&KeyboardState::LetterPad, 4>},
    {0x20, PadFlag<&KeyboardState::LetterPad, 6>},
    {0x11, PadFlag<&KeyboardState::LetterPad, 8>},
    {0x3B, FunctionKey<1>},
    {0x3C, FunctionKey<2>},
    {0x3D, FunctionKey<3>},
    {0x3E, FunctionKey<4>},
    {0x3F, FunctionKey<5>},
    {0x40, FunctionKey<6>},
    {0x41, FunctionKey<7>},
    {0x42, FunctionKey<8>},
    {0x43, FunctionKey<9>},
    {0x44, FunctionKey<10>},
    {0x57, FunctionKey<11>},
    {0x58, FunctionKey<12>},
};

// The rows indexed by make code, so each byte is one look-up.
constexpr std::array<FlagOf, BreakBit> ScanTable = [] {
    // Codes without a row stay null, which the handler tests for. The 128 entries cover whatever
    // is left of a byte once its break bit is masked off.
    std::array<FlagOf, BreakBit> table{};
    for (const ScanRow& row : ScanRows) table[row.make] = row.flag;
    return table;
}();

// The earlier step goes back into exitProc first, so the exit chain goes on with it and not with
// this one again.
void KeyboardExitStep() {
    Runtime.exitProc = Keyboard.SavedExitStep;
    RemoveKeyboard();
}

bool StillHeld() {
    const KeyboardState& k = Keyboard;
    return k.AnyKeyDown || k.ArrowPad[8] || k.ArrowPad[6] || k.ArrowPad[4] || k.ArrowPad[2];
}

} // namespace

void KeyboardStartup() {
    Keyboard.SavedExitStep = Runtime.exitProc;
    Runtime.exitProc = KeyboardExitStep;
    Keyboard.KeyboardInstalled = 0;
}

void KeyboardHandler() {
    KeyboardState& k = Keyboard;
    const uint8_t byte = PortIn(KeyboardDataPort);
    const uint8_t down = byte < BreakBit ? 1 : 0;
    // Follows the last byte only and counts nothing: releasing one key clears it while another is
    // still down. StillHeld therefore looks at the arrows too.
    k.AnyKeyDown = down;
    // Press and release find the same row: 0x1C sets KeyEnter to 1, and 0x9C, masked to 0x1C, sets
    // it to 0.
    if (const FlagOf flag = ScanTable[byte & (BreakBit - 1)]) flag(k) = down;
    // Worked out from both Shift flags after the row's update, so letting go of one leaves it set
    // while the other is held.
    k.KeyShift = (k.KeyLeftShift || k.KeyRightShift) ? 1 : 0;
    // Ctrl, Alt and Esc together latch this; releasing them does not undo it, only a new
    // installation does.
    if (k.KeyCtrl && k.KeyAlt && k.KeyEsc) k.KeyboardPassOn = 1;
    // Once handed on, the saved handler takes the byte too and acknowledges it itself.
    if (k.KeyboardPassOn && k.SavedKeyboardVector) CallInterruptHandler(k.SavedKeyboardVector);
    else PortOut(PicMasterCommand, EndOfInterrupt);
}

void InstallKeyboard() {
    KeyboardState& k = Keyboard;
    // A second installation would save KeyboardHandler as its own predecessor, and passing a byte
    // on would then call itself without end.
    if (k.KeyboardInstalled) return;
    k.KeyboardInstalled = 1;
    k.KeyboardPassOn = 0;
    k.KeyCtrl = k.KeyAlt = k.KeyLeftShift = k.KeyRightShift = 0;
    k.KeySpace = k.KeyEnter = k.KeyEsc = k.KeyShift = 0;
    k.ArrowPad.fill(0);
    k.LetterPad.fill(0);
    for (int i = 1; i <= 10; ++i) k.FunctionKeys[static_cast<size_t>(i)] = 0;
    k.SavedKeyboardVector = GetInterruptVector(KeyboardVector);
    SetInterruptVector(KeyboardVector, KeyboardHandler);
}

void RemoveKeyboard() {
    // The guard lets the exit step run after an explicit removal without writing the vector again.
    if (Keyboard.KeyboardInstalled) SetInterruptVector(KeyboardVector, Keyboard.SavedKeyboardVector);
    Keyboard.KeyboardInstalled = 0;
}

// A key still down from before must not count, so the handler's path waits for release, then a
// press, then its release. The BIOS path empties the buffer first for the same reason.
void WaitKeyStroke() {
    if (Keyboard.KeyboardInstalled) {
        while (StillHeld()) WaitForInterrupt();
        while (!Keyboard.AnyKeyDown) WaitForInterrupt();
        while (Keyboard.AnyKeyDown) WaitForInterrupt();
        return;
    }
    while (BiosKeyPressed()) BiosReadKey();
    while (!BiosKeyPressed()) WaitForInterrupt();
    // Takes the awaited key out of the buffer, so a later read does not get it.
    BiosReadKey();
}
