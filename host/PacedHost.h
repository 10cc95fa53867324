// The machine's side of the window host, run on the machine's thread: it paces machine
// time to the wall clock, hands finished screens over and takes the keyboard's bytes in.
// It also keeps the host's time controls: a rewind drops the run (AbandonRun) so that it
// can be rebuilt unpaced and unseen from power-on up to the moment wanted; fast-forward
// paces at a multiple of the wall clock; the host's pause stands still but for frame steps.
#pragma once

#include <cstdint>
#include <vector>

#include "host/HostLink.h"
#include "host/Pacer.h"
#include "launcher/Launch.h"
#include "launcher/Replay.h"
#include "platform/Host.h"

constexpr int64_t FastForwardSpeed = 4;
constexpr int64_t RewindStepNs = 1'000'000'000;   // machine time a rewind step goes back
constexpr int64_t RewindStepWallNs = 150'000'000; // how long each step back is shown

class PacedHost : public Host {
  public:
    explicit PacedHost(HostLink& link, int64_t (*wallClockNs)() = SteadyClockNs)
        : link(link), wallClockNs(wallClockNs) {}

    void VideoModeChanged(uint8_t mode) override;
    void Present(const uint8_t* screen, const uint8_t* dac) override;
    int64_t Pace(int64_t nowNs, int64_t targetNs) override;
    bool Showing() const override { return rebuildUntilNs < 0; }

    // After a dropped run: the next one runs unseen up to atNs with these keys already
    // scheduled, then shows its screen and plays on.
    void RebuildUntil(int64_t atNs, std::vector<ReplayKey> keysBefore);
    // Where the dropped run asked to go back to, and the keys it had taken until then.
    int64_t RewindTargetNs() const { return rewindToNs; }
    std::vector<ReplayKey> KeysUntil(int64_t atNs) const;

    static int64_t SteadyClockNs();

  private:
    int64_t PaceWithLink(int64_t nowNs, int64_t targetNs);
    int64_t EndRun(int64_t nowNs, int64_t targetNs);
    void FinishRebuild();
    void FollowSpeed(int64_t nowNs);
    [[noreturn]] void StepBack(int64_t nowNs);
    int64_t Deliver(std::vector<uint8_t>& keys, int64_t arrivalNs);

    HostLink& link;
    int64_t (*wallClockNs)();
    Pacer pacer;
    bool windowClosed = false; // from then on the run ends unpaced
    bool soundStarted = false;
    bool fast = false;
    std::vector<ReplayKey> taken;  // every key of this run, with its arrival
    int64_t rebuildUntilNs = -1;   // rebuilding: unpaced and unseen before this
    int64_t rewindToNs = -1;       // the dropped run's target
    int64_t shownSinceWallNs = -1; // when the rewind's latest step was shown
    int64_t changedAtNs = -1;      // when the picture shown last changed; -1: not since a rebuild
    int64_t stepUntilNs = -1;      // a frame step in progress ends here
};

// The keys that undo what `keys` holds down: a break code for each key still pressed.
std::vector<uint8_t> ReleasesOf(const std::vector<ReplayKey>& keys);

using RunOnHost = int (*)(RunPlan& plan, Host* host);

// Runs `plan` on `host`; a rewind drops the run and the one that replaces it is rebuilt from
// power-on up to the moment wanted, again and again while the key is held. The last run's
// exit code.
int RunWithRewinds(RunPlan& plan, PacedHost& host, RunOnHost run);
