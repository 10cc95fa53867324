// A replay's side of a run: the start state it gives the plan, and the one a recording keeps.
#pragma once

#include <string>

#include "launcher/Launch.h"

// Save-folder files a replay carries as its start state.
extern const char* const ReplayStartFiles[3];

// Reads plan.options.replayFile into the plan: its start state and keys, its start files
// written into a save folder of the run's own (or the one the command line names). An error
// text when it cannot.
std::string PrepareReplay(RunPlan& plan);
// The start state of the run about to begin, as a recording keeps it.
Replay StartState(const RunPlan& plan);
SoundCardSettings CardSettings(const ReplaySoundCard& card);
