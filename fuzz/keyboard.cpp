// Scan-code bytes at any spacing, through the game's handler or the BIOS alone, then the
// key waits and reads the game makes; removing the handler puts the BIOS's back.
#include "FuzzRig.h"
#include "input/Keyboard.h"
#include "platform/Bios.h"
#include "platform/KeyboardController.h"
#include "platform/Runtime.h"

namespace {

Bytes Input;

void Type() {
    const bool installed = !Input.empty() && (Input[0] & 1);
    KeyboardStartup();
    if (installed) InstallKeyboard();
    int64_t at = MachineTimeNs();
    for (size_t i = 1; i + 1 < Input.size(); i += 2) {
        at += Input[i] * NsPerMs / 4;
        KbcArrive(at, Input[i + 1]);
    }
    Machine.stopAtNs = at + NsPerSecond;
    Delay(static_cast<uint32_t>((at - MachineTimeNs()) / NsPerMs + 1));
    while (KeyPressed()) ReadKey();
    if (installed) {
        RemoveKeyboard();
        Require(GetInterruptVector(9) == BiosKeyboardHandler, "the BIOS handler is back");
    }
    WaitKeyStroke(); // no key is left to come: ends at the stop time
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FreshMachine();
    Input.assign(data, data + size);
    RunGuarded(Type);
    return 0;
}
