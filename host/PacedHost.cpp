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
    if (Rebuilding(nowNs)) return std::min(targetNs, RebuildUntilNs());
    if (RebuildArrived()) ShowRebuilt();
    if (windowClosed) return targetNs;
    if (SoundStarts() && link.liveSound) MixerStartLiveOutput(); // the machine's mixer feeds the device
    // Without the lock while nothing has come: a busy-wait asks for a step every microsecond.
    if (!link.attention.load(std::memory_order_acquire) && !ShowingAStep() &&
        link.fastForward.load(std::memory_order_acquire) == Time().fast && targetNs <= Time().allowedUntilNs)
        return targetNs;
    return PaceWithLink(nowNs, targetNs);
}

// With the lock held.
TimeInputs PacedHost::Inputs(int64_t nowNs, int64_t targetNs) const {
    TimeInputs in;
    in.rewinding = link.rewinding && !link.closed;
    in.fast = link.fastForward.load(std::memory_order_acquire);
    in.paused = link.Paused() && !link.closed;
    in.steps = link.steps;
    in.standingStill = link.StandingStill();
    in.keysWaiting = !link.keys.empty();
    in.unpaced = link.closed; // keys pressed before the window was closed still arrive before the end
    in.nowNs = nowNs;
    in.targetNs = targetNs;
    in.wallNs = wallClockNs();
    return in;
}

int64_t PacedHost::PaceWithLink(int64_t nowNs, int64_t targetNs) {
    std::vector<uint8_t> keys;
    std::unique_lock lock(link.mutex);
    while (true) {
        if (link.Asked()) Serve(nowNs);
        if (link.closed && link.keys.empty()) return EndRun(nowNs, targetNs);
        if (!link.rewinding || link.closed) {
            const std::vector<uint8_t> releases = EndRewind(nowNs);
            link.keys.insert(link.keys.begin(), releases.begin(), releases.end());
            link.typedKeys.insert(link.typedKeys.begin(), releases.begin(), releases.end());
        }
        const TimeDecision d = DecideTime(Inputs(nowNs, targetNs));
        if (d.speedChanged) Mixer.live = link.liveSound && !Time().fast;
        if (d.tookStep) --link.steps;
        if (d.action == TimeAction::RunTo) return d.atNs;
        if (d.action == TimeAction::DeliverAt) {
            keys.swap(KeyMapApplies() ? link.keys : link.typedKeys);
            link.keys.clear();
            link.typedKeys.clear();
            link.Changed();
            lock.unlock();
            return Deliver(keys, d.atNs);
        }
        if (d.untilWallNs < 0) link.wake.wait(lock);
        else link.wake.wait_until(lock, WallPoint(d.untilWallNs));
    }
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

// The window was closed: the run ends at the next whole microsecond, exactly as a replay
// told to stop there ends, so a recording of this run plays back the same.
int64_t PacedHost::EndRun(int64_t nowNs, int64_t targetNs) {
    windowClosed = true;
    const int64_t endNs = NextWholeUs(nowNs);
    if (!Machine.quitRequested && (Machine.stopAtNs < 0 || Machine.stopAtNs > endNs)) Machine.stopAtNs = endNs;
    return std::min(targetNs, endNs);
}

// The rebuilt moment is shown at once, whatever the game draws next.
void PacedHost::ShowRebuilt() {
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
