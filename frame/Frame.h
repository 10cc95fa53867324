// The program's spine: the start-up order, the main program with its menu and frame
// loops, the shut-down, the settings file and the run-time error report.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Runtime.h"
#include "platform/StartState.h"

// The whole program as the run-time starts it.
void GameMain();

void MainProgram();
void FrameLoop();
void Shutdown();

void ReadSettings();
void WriteSettings();

void ErrorReportStartup();
void ReportRunTimeError();
// The message of the report's line for an error number.
std::string RunTimeErrorMessage(int errorNumber);

struct FrameState {
    uint8_t MenuChoice = 0;
    ExitStep SavedExitStep = nullptr;
    bool introDone = false;    // what a closed window must release and write exists
    bool settingsRead = false; // so a closed window may write them back
    // Set by the launcher: start straight at this level (0: none), skipping the notice, the
    // intro and the first main menu.
    uint8_t StartLevel = 0;
    uint8_t StartDifficulty = 0;
    bool SkipIntro = false; // set by the launcher: no notice, no intro
    bool operator==(const FrameState&) const = default;
};

inline FrameState Frame;
inline RegisteredState FrameStart{PlainState<Frame>("Frame", StateOwner::Program)};
