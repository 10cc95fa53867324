// A replay's side of a run: the start state it gives the plan, and the one a recording keeps.
#pragma once

#include <string>
#include <vector>

#include "launcher/Launch.h"

// Save-folder files a replay carries as its start state.
extern const char* const ReplayStartFiles[3];

// Reads plan.options.replayFile into the plan: its start state and keys, its start files
// written into a save folder of the run's own (or the one the command line names). An error
// text when it cannot.
std::string PrepareReplay(RunPlan& plan);
// The start state of the run about to begin, as a recording keeps it.
Replay StartState(const RunPlan& plan);
// The same without the data's fingerprint: what a rebuilt run starts from.
Replay StartFiles(const RunPlan& plan);
SoundCardSettings CardSettings(const ReplaySoundCard& card);

// The plan that rebuilds `ran` from power-on up to atNs: a replay of its start state with
// the keys it took until then (a watched replay keeps its own), in a save folder of its own.
PlanResult RebuildPlan(const RunPlan& ran, std::vector<ReplayKey> liveKeys, int64_t atNs);
