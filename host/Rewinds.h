// The time controls that rebuild a run, for every host that has them: a rewind drops the run
// (AbandonRun) so that it can be rebuilt unpaced and unseen from power-on up to the moment
// wanted; fast-forward paces at a multiple of the wall clock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "host/TimeControls.h"
#include "launcher/Launch.h"
#include "launcher/Replay.h"
#include "platform/Host.h"
#include "platform/Machine.h"
#include "platform/Snapshot.h"

constexpr int64_t RewindStepNs = 1'000'000'000;   // machine time a rewind step goes back
constexpr int64_t RewindStepWallNs = 150'000'000; // how long each step back is shown
// A rebuild starts from the latest snapshot before its moment: one taken every few seconds
// of play bounds what a step replays; thinned out evenly past the most that are kept, they
// bound the memory held (about 1.2 MB each).
constexpr int64_t SnapshotEveryNs = 5'000'000'000;
constexpr size_t MaxSnapshots = 48;

// What a paced host keeps for one run; a rebuilt run starts with it afresh.
struct PacedRun {
    TimeState time;
    bool soundStarted = false;
};

// A host that keeps what a rebuild needs: the keys of its run with their arrivals, and when
// its picture last changed.
class RewindingHost : public Host {
  public:
    ~RewindingHost() override;
    bool Showing() const override { return rebuildUntilNs < 0; }

    // After a dropped run: the next one runs unseen up to atNs with these keys already
    // scheduled, then shows its screen and plays on. It starts from the latest snapshot
    // before atNs where there is one, else from power-on.
    void RebuildUntil(int64_t atNs, std::vector<ReplayKey> keysBefore);
    // Between two frames of a level: a snapshot taken while the run is on show, or the
    // rebuild's start put forward to its snapshot.
    void AtFrameBoundary();
    const std::vector<MachineSnapshot>& Snapshots() const { return snapshots; }
    // The rebuilds from now on start from power-on.
    void DropSnapshots() { snapshots.clear(); }
    // Where the dropped run asked to go back to, and the keys it had taken until then.
    int64_t RewindTargetNs() const { return rewindToNs; }
    std::vector<ReplayKey> KeysUntil(int64_t atNs) const;

    // The port's menu: the run so far saved as a replay; the card's filter changed for this
    // run and its rebuilds; this run dropped (AbandonRun) for a fresh one.
    bool SaveRunSoFar(int64_t nowNs, const std::filesystem::path& path) const;
    void SetAudioFilter(AudioFilter filter);
    [[noreturn]] void StartAfresh(RunPlan next);
    std::optional<RunPlan> TakeFreshPlan();
    RunPlan* running = nullptr; // the plan of the run under way

  protected:
    void PictureChanged(); // at the machine's present time
    bool ShowingAStep() const { return shownSinceWallNs >= 0; }
    // The time controls' policy for this run (host/TimeControls.h); a step back drops the run
    // for one that goes back a step from in.nowNs, once the latest step has been shown for
    // RewindStepWallNs.
    TimeDecision DecideTime(TimeInputs in);
    // The keys arrive at atNs, kept for a rebuild.
    int64_t Deliver(const std::vector<uint8_t>& keys, int64_t atNs);
    // Rebuilding: unpaced and unseen before RebuildUntilNs.
    bool Rebuilding(int64_t nowNs) const { return rebuildUntilNs > nowNs; }
    int64_t RebuildUntilNs() const { return rebuildUntilNs; }
    // Past Rebuilding: the rebuilt run has reached its moment and is not yet shown.
    bool RebuildArrived() const { return rebuildUntilNs >= 0; }
    // The rebuilt run is on show from wallNs.
    void RebuildReached(int64_t wallNs);
    // Once a run: its sound starts (by then the machine has been reset).
    bool SoundStarts() { return !std::exchange(run.soundStarted, true); }
    TimeState& Time() { return run.time; }
    // The rewind key let go: play goes on from the step on show, and the keys held in the
    // dropped future are let go first (their break codes; none when no step was on show).
    std::vector<uint8_t> EndRewind(int64_t nowNs);

  private:
    [[noreturn]] void StepBack(int64_t nowNs);

    int64_t rebuildUntilNs = -1; // rebuilding: unpaced and unseen before this
    PacedRun run;
    int64_t shownSinceWallNs = -1;          // when the rewind's latest step was shown
    std::vector<ReplayKey> taken;           // every key of this run, with its arrival
    std::vector<MachineSnapshot> snapshots; // of the run on show, in time order
    bool restorePending = false;            // the rebuild has not yet reached its snapshot
    int64_t rewindToNs = -1;                // the dropped run's target
    int64_t changedAtNs = -1;               // when the picture shown last changed; -1: not since a rebuild
    std::optional<RunPlan> fresh;           // asked for in place of the dropped run
};

// The keys that undo what `keys` holds down: a break code for each key still pressed.
std::vector<uint8_t> ReleasesOf(const std::vector<ReplayKey>& keys);

using RunOnHost = int (*)(RunPlan& plan, Host* host);

// Runs `plan` on `host`; a rewind drops the run and the one that replaces it is rebuilt from
// power-on up to the moment wanted, again and again while the key is held. The last run's
// exit code.
int RunWithRewinds(RunPlan& plan, RewindingHost& host, RunOnHost run);
