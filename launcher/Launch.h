// Turns the command line into a run of the game on the virtual PC, with or without a host.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "launcher/Options.h"
#include "launcher/Replay.h"
#include "platform/Machine.h"

class Host;

struct RunPlan {
    Options options;
    MachineSettings settings;
    std::optional<Replay> replay;
    std::optional<int> startLevel;
    std::optional<int> startDifficulty;
    int64_t stopAtNs = -1;
    bool describeCard = false;              // sound.cfg is written for the machine's card
    std::filesystem::path temporarySaveDir; // removed after the run
};

struct PlanResult {
    RunPlan plan;
    std::string error; // a bad replay or folder: one line, exit code 64
};

// Save-folder files a replay carries as its start state.
extern const char* const ReplayStartFiles[3];

PlanResult PrepareRun(const Options& options, bool interactive);
int RunGame(RunPlan& plan, Host* host);
// The recording of the run under way (with --record) as it would end at endNs; empty without.
std::string RecordingUntil(int64_t endNs);

// Every module's state back to its start values.
void ResetProgramState();

// Plays each replay of options.params headless and prints one line for the first level it
// plays: PASSED when every creature that started it was saved. 0 when all passed, else 1.
int VerifyReplays(const Options& options);
