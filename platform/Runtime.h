// The language run-time: the exit chain, Halt and run-time errors, the random generator,
// console text output and the program's parameters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/StartState.h"

using ExitStep = void (*)();

struct RuntimeState {
    ExitStep exitProc = nullptr; // the current exit step
    int exitCode = 0;
    bool errorAddressSet = false; // the run ended through a run-time error
    uint32_t randSeed = 0;
    int pendingScan = -1;     // ReadKey's second byte still to give
    bool keepConsole = false; // console text is kept in `console` instead of shown
    std::string console;
    bool lineOpen = false; // console text written since the last line end
    bool operator==(const RuntimeState&) const = default;
};

inline RuntimeState Runtime;
inline RegisteredState RuntimeStart{PlainState<Runtime>("Runtime", StateOwner::Machine)};

// A rebuilt run's console text up to here was shown already; a snapshot's restore keeps it.
struct ConsoleShownState {
    int64_t untilNs = -1;
    bool operator==(const ConsoleShownState&) const = default;
};
inline ConsoleShownState ConsoleShown;
inline RegisteredState ConsoleShownStart{ModuleStateEntry{
    "ConsoleShown", StateOwner::Machine, ResetToFresh<ConsoleShown>, CopyOfState<ConsoleShown>, NothingToRestore}};

// Unwinds to RunProgram (thrown by Halt and RunError only).
struct HaltSignal {};

[[noreturn]] void Halt(int exitCode = 0);
[[noreturn]] void RunError(int errorNumber);

// Runs the program, then the exit chain, then prints the run-time's stop notice after a
// run-time error. Returns the exit code.
int RunProgram(void (*program)());

// seed x 134775813 + 1, 32 bits; Random(n) takes the high half of seed x n.
uint16_t Random(uint16_t range);
void Randomize();

void Write(std::string_view text);
void WriteLn(std::string_view text = {});
// Ends a console line left open, before the text screen goes or the program ends, so the
// terminal's next text starts on a line of its own.
void EndConsoleLine();

int ParamCount();
std::string ParamStr(int index); // 1..ParamCount

char UpCase(char c);

// Crt-style keyboard: ReadKey gives 0 then the scan code for keys without a character.
bool KeyPressed();
char ReadKey();
