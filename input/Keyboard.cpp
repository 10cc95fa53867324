// Minimal until the keyboard handler lands: the start-up step and an idle handler state.
#include "input/Keyboard.h"

#include "platform/Runtime.h"

namespace {

void KeyboardExitStep() {
    Runtime.exitProc = Keyboard.PreviousExitStep;
    RemoveKeyboard();
}

} // namespace

void KeyboardStartup() {
    Keyboard.PreviousExitStep = Runtime.exitProc;
    Runtime.exitProc = KeyboardExitStep;
    Keyboard.KeyboardInstalled = 0;
}

void KeyboardHandler() {}
void InstallKeyboard() { Keyboard.KeyboardInstalled = 1; }
void RemoveKeyboard() { Keyboard.KeyboardInstalled = 0; }
void WaitKeyStroke() {}
