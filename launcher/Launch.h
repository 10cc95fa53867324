// Turns the command line into a run of the game on the virtual PC, with or without a host.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "launcher/DataFolder.h"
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
    bool skipIntro = false;    // a replay's own say, not the player's settings
    bool quietConsole = false; // the game's console text is kept from standard output
    int64_t stopAtNs = -1;
    bool describeCard = false;                               // the run's sound.cfg describes the card named
    std::shared_ptr<const TemporaryFolder> temporarySaveDir; // a replay's own save folder

    // Rewinding. The run's start state is kept when asked for (RunGame fills it in); a
    // rebuilt run plays its replay's keys and then the player's, and mirrors the files the
    // game writes from then on into the player's own save folder.
    bool keepStart = false;
    std::optional<Replay> start;
    bool playsOnAfterReplay = false;
    std::filesystem::path mirrorSaveDir;
    int64_t outputsWrittenUntilNs = -1; // a rebuilt run: the dropped run's streams hold it up to here
    std::vector<bool> writesWent;       // each of the game's writes so far, in order: whether it went through
};

struct PlanResult {
    RunPlan plan;
    std::string error; // one line
    int exitCode = 64; // 64: the command line is wrong; 1: a folder is missing or unreadable
};

PlanResult PrepareRun(const Options& options, bool interactive);

// RunGame's result when the host dropped the run (AbandonRun): nothing of it is kept.
constexpr int RunAbandoned = -1;
int RunGame(RunPlan& plan, Host* host);
// The recording of the run under way (with --record) as it would end at endNs; empty without.
// A run put back to an earlier moment forgets the keys it recorded after it; they are recorded
// again as they arrive again.
void ForgetRecordedKeysAfter(int64_t timeNs);
std::string RecordingUntil(int64_t endNs);

// Every module's state back to its start values.
void ResetProgramState();
