#include "host/PacedHost.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "launcher/KeyMap.h"
#include "platform/KeyboardController.h"
#include "platform/Machine.h"
#include "platform/Memory.h"
#include "platform/Mixer.h"
#include "platform/Vga.h"

namespace {

int64_t NextWholeUs(int64_t ns) { return (ns / NsPerUs + 1) * NsPerUs; }

std::chrono::steady_clock::time_point WallPoint(int64_t wallNs) {
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(wallNs));
}

} // namespace

int64_t PacedHost::SteadyClockNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void PacedHost::VideoModeChanged(uint8_t mode) {
    {
        std::lock_guard lock(link.mutex);
        link.mode = mode;
        link.screenFresh = true;
    }
    if (link.notify) link.notify();
}

void PacedHost::Present(const uint8_t* screen, const uint8_t* dac) {
    if (windowClosed) return;
    {
        std::lock_guard lock(link.mutex);
        if (std::memcmp(link.screen.data(), screen, link.screen.size()) != 0 ||
            std::memcmp(link.dac.data(), dac, link.dac.size()) != 0)
            PictureChanged();
        std::memcpy(link.screen.data(), screen, link.screen.size());
        std::memcpy(link.dac.data(), dac, link.dac.size());
        link.screenTimeNs = MachineTimeNs();
        link.screenFresh = true;
    }
    if (link.notify) link.notify();
}

int64_t PacedHost::Pace(int64_t nowNs, int64_t targetNs) {
    if (rebuildUntilNs > nowNs) return std::min(targetNs, rebuildUntilNs);
    if (rebuildUntilNs >= 0) FinishRebuild();
    if (windowClosed) return targetNs;
    if (!run.soundStarted) {
        run.soundStarted = true; // the machine has been reset by now: its mixer feeds the device
        if (link.liveSound) MixerStartLiveOutput();
    }
    FollowSpeed(nowNs);
    if (link.attention.load(std::memory_order_acquire) || ShowingAStep()) return PaceWithLink(nowNs, targetNs);
    // A busy-wait asks for a step every microsecond: the clock is read again only past what
    // its last reading allowed.
    if (targetNs <= run.allowedUntilNs) return targetNs;
    const int64_t wallNs = wallClockNs();
    if (run.pacer.Step(nowNs, targetNs, wallNs).wait) return PaceWithLink(nowNs, targetNs);
    run.allowedUntilNs = run.pacer.AllowedUntil(wallNs);
    return targetNs;
}

int64_t PacedHost::PaceWithLink(int64_t nowNs, int64_t targetNs) {
    std::vector<uint8_t> keys;
    int64_t arrivalNs = -1;
    {
        std::unique_lock lock(link.mutex);
        while (arrivalNs < 0) {
            if (link.Asked()) Serve(nowNs);
            if (link.closed && link.keys.empty()) return EndRun(nowNs, targetNs);
            if (link.rewinding && !link.closed) {
                StepBackWhenDue(nowNs, wallClockNs());
                link.wake.wait_until(lock, WallPoint(NextStepWallNs()));
                run.pacer.anchored = false;
                continue;
            }
            const std::vector<uint8_t> releases = EndRewind(nowNs);
            link.keys.insert(link.keys.begin(), releases.begin(), releases.end());
            link.typedKeys.insert(link.typedKeys.begin(), releases.begin(), releases.end());
            if (link.Paused() && !link.closed) {
                if (run.stepUntilNs <= nowNs) {
                    run.stepUntilNs = -1;
                    if (link.steps == 0) {
                        link.wake.wait(lock);
                        run.pacer.anchored = false;
                        continue;
                    }
                    --link.steps;
                    run.stepUntilNs = RetraceStartNs(RetraceIndexAt(nowNs) + 1);
                    arrivalNs = NextWholeUs(nowNs);
                    if (!link.keys.empty() && arrivalNs <= targetNs) break;
                    arrivalNs = -1;
                }
                return std::min(targetNs, run.stepUntilNs);
            }
            run.stepUntilNs = -1;
            if (link.StandingStill()) {
                link.wake.wait(lock);
                run.pacer.anchored = false; // the time spent standing still is not made up
                continue;
            }
            const int64_t wallNs = wallClockNs();
            const PaceStep step = run.pacer.Step(nowNs, targetNs, wallNs);
            // Keys pressed before the window was closed still arrive before the end.
            if (!link.keys.empty()) arrivalNs = run.pacer.ArrivalTime(nowNs, targetNs, link.closed ? 0 : wallNs);
            if (arrivalNs >= 0) break;
            if (!step.wait || link.closed) return targetNs;
            link.wake.wait_until(lock, WallPoint(step.untilWallNs));
        }
        keys.swap(KeyMapApplies() ? link.keys : link.typedKeys);
        link.keys.clear();
        link.typedKeys.clear();
        link.Changed();
    }
    return Deliver(keys, arrivalNs);
}

// What the window's menu asks for, with the lock held; a fresh run drops this one.
void PacedHost::Serve(int64_t nowNs) {
    if (!link.saveReplayAs.empty()) {
        link.replaySaved = SaveRunSoFar(nowNs, link.saveReplayAs);
        link.saveReplayAs.clear();
        if (link.notify) link.notify();
    }
    if (link.audioFilter) SetAudioFilter(*link.audioFilter);
    link.audioFilter.reset();
    if (link.freshRun) {
        std::optional<RunPlan> next = std::move(link.freshRun);
        link.freshRun.reset();
        StartAfresh(std::move(*next));
    }
}

int64_t PacedHost::Deliver(std::vector<uint8_t>& keys, int64_t arrivalNs) {
    for (const uint8_t byte : keys) {
        KbcArrive(arrivalNs, byte);
        Took(arrivalNs, byte);
    }
    return arrivalNs;
}

// The window was closed: the run ends at the next whole microsecond, exactly as a replay
// told to stop there ends, so a recording of this run plays back the same.
int64_t PacedHost::EndRun(int64_t nowNs, int64_t targetNs) {
    windowClosed = true;
    const int64_t endNs = NextWholeUs(nowNs);
    if (!Machine.quitRequested && (Machine.stopAtNs < 0 || Machine.stopAtNs > endNs)) Machine.stopAtNs = endNs;
    return std::min(targetNs, endNs);
}

// Fast-forward paces at a multiple of the wall clock; its sound is skipped, not sped up.
void PacedHost::FollowSpeed(int64_t nowNs) {
    const bool wanted = link.fastForward.load(std::memory_order_acquire);
    if (wanted == run.fast) return;
    run.fast = wanted;
    run.pacer.SetSpeed(run.fast ? FastForwardSpeed : 1, nowNs, wallClockNs());
    run.allowedUntilNs = -1;
    Mixer.live = link.liveSound && !run.fast;
}

// The rebuilt moment is shown at once, whatever the game draws next.
void PacedHost::FinishRebuild() {
    RebuildReached(wallClockNs());
    {
        std::lock_guard lock(link.mutex);
        std::memcpy(link.screen.data(), MemoryAt(VgaWindowLinear), link.screen.size());
        std::memcpy(link.dac.data(), Vga.dac.data(), link.dac.size());
        link.screenTimeNs = MachineTimeNs();
        link.screenFresh = true;
    }
    if (link.notify) link.notify();
}
