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

    // Rewinding. The run's start state is kept when asked for (RunGame fills it in); a
    // rebuilt run plays its replay's keys and then the player's, and mirrors the files the
    // game writes from then on into the player's own save folder.
    bool keepStart = false;
    std::optional<Replay> start;
    bool playsOnAfterReplay = false;
    std::filesystem::path mirrorSaveDir;
};

struct PlanResult {
    RunPlan plan;
    std::string error; // a bad replay or folder: one line, exit code 64
};

// Save-folder files a replay carries as its start state.
extern const char* const ReplayStartFiles[3];

PlanResult PrepareRun(const Options& options, bool interactive);

// RunGame's result when the host dropped the run (AbandonRun): nothing of it is kept.
constexpr int RunAbandoned = -1;
int RunGame(RunPlan& plan, Host* host);

// The plan that rebuilds `ran` from power-on up to atNs: a replay of its start state with
// the keys it took until then (a watched replay keeps its own), in a save folder of its own.
PlanResult RebuildPlan(const RunPlan& ran, std::vector<ReplayKey> liveKeys, int64_t atNs);

// A new folder of our own in the system's temporary folder; empty when none can be made.
std::filesystem::path MakeTemporaryFolder(const std::string& prefix);

// Every module's state back to its start values.
void ResetProgramState();

// Plays each replay of options.params headless and prints one line for the first level it
// plays: PASSED when every creature that started it was saved. 0 when all passed, else 1.
int VerifyReplays(const Options& options);
