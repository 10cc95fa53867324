/*
 * Carries the program from start to exit code: Halt and RunError record the outcome and unwind by
 * exception to RunProgram, which then runs the exit steps and reports. Console output goes through
 * Write, which keeps track of whether a line is open.
 */
#include "platform/Runtime.h"

#include <cstdio>

#include "platform/Bios.h"
#include "platform/Events.h"
#include "platform/Machine.h"

namespace {

void RunExitChain() {
    while (ExitStep step = Runtime.exitProc) {
        // Cleared before the call so that the step can install its successor; a step that installs
        // none ends the chain.
        Runtime.exitProc = nullptr;
        try {
            step();
        } catch (const HaltSignal&) {
            // A Halt inside an exit step ends that step only; the chain goes on.
        } catch (const QuitSignal&) {}
    }
}

} // namespace

void Halt(int exitCode) {
    Runtime.exitCode = exitCode;
    throw HaltSignal{};
}

void RunError(int errorNumber) {
    Runtime.exitCode = errorNumber;
    Runtime.errorAddressSet = true;
    LogEvent("runtime-error", {{"number", errorNumber}});
    throw HaltSignal{};
}

int RunProgram(void (*program)()) {
    try {
        program();
    } catch (const HaltSignal&) {
    } catch (const QuitSignal&) { Runtime.exitCode = 0; }
    // Runs before the report, because an exit step may itself call Halt or RunError and change
    // what is reported.
    RunExitChain();
    EndConsoleLine();
    if (Runtime.errorAddressSet) WriteLn("Runtime error " + std::to_string(Runtime.exitCode) + " at 0000:0000.");
    std::fflush(stdout);
    LogEvent("exit", {{"code", Runtime.exitCode}});
    return Runtime.exitCode;
}

uint16_t Random(uint16_t range) {
    // The unsigned wrap at 32 bits is the generator's modulus. From seed 0, Random(100) gives 0
    // and then 3; a range of 0 gives 0.
    Runtime.randSeed = Runtime.randSeed * 134775813u + 1u;
    return static_cast<uint16_t>((uint64_t{Runtime.randSeed} * range) >> 32);
}

void Randomize() {
    const DosTime t = DosGetTime();
    // Hour and minute fill the seed's low half, seconds and hundredths its high half.
    const uint32_t cx = (uint32_t{t.hour} << 8) | t.minute;
    const uint32_t dx = (uint32_t{t.second} << 8) | t.hundredths;
    Runtime.randSeed = cx | (dx << 16);
}

void Write(std::string_view text) {
    if (text.empty()) return; // an empty view may have no data
    if (Runtime.keepConsole || MachineTimeNs() <= ConsoleShown.untilNs) Runtime.console += text;
    else std::fwrite(text.data(), 1, text.size(), stdout);
    Runtime.lineOpen = text.back() != '\n';
}

void EndConsoleLine() {
    if (Runtime.lineOpen) Write("\n");
}

void WriteLn(std::string_view text) {
    Write(text);
    Write("\n");
}

int ParamCount() { return static_cast<int>(Machine.settings.params.size()); }

std::string ParamStr(int index) {
    if (index < 1 || index > ParamCount()) return {};
    return Machine.settings.params[static_cast<size_t>(index - 1)];
}

char UpCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool KeyPressed() { return Runtime.pendingScan >= 0 || BiosKeyPressed(); }

char ReadKey() {
    if (Runtime.pendingScan >= 0) {
        const char scan = static_cast<char>(Runtime.pendingScan);
        Runtime.pendingScan = -1;
        return scan;
    }
    const uint16_t word = BiosReadKey();
    uint8_t character = static_cast<uint8_t>(word);
    // Extended keys may come with 0xE0 instead of 0; both are given as 0. A word of 0x48E0 returns
    // 0 now and 0x48 on the next call, without asking the BIOS again.
    if (character == 0xE0) character = 0;
    if (character == 0) Runtime.pendingScan = word >> 8;
    return static_cast<char>(character);
}
