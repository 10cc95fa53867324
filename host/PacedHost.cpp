#include "host/PacedHost.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/KeyboardController.h"
#include "platform/Machine.h"
#include "platform/Mixer.h"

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
        std::memcpy(link.screen.data(), screen, link.screen.size());
        std::memcpy(link.dac.data(), dac, link.dac.size());
        link.screenTimeNs = MachineTimeNs();
        link.screenFresh = true;
    }
    if (link.notify) link.notify();
}

int64_t PacedHost::Pace(int64_t nowNs, int64_t targetNs) {
    if (windowClosed) return targetNs;
    if (!soundStarted) {
        soundStarted = true; // the machine has been reset by now: its mixer feeds the device
        if (link.liveSound) MixerStartLiveOutput();
    }
    if (!link.attention.load(std::memory_order_acquire) && !pacer.Step(nowNs, targetNs, wallClockNs()).wait)
        return targetNs;
    return PaceWithLink(nowNs, targetNs);
}

int64_t PacedHost::PaceWithLink(int64_t nowNs, int64_t targetNs) {
    std::vector<uint8_t> keys;
    int64_t arrivalNs = -1;
    {
        std::unique_lock lock(link.mutex);
        while (arrivalNs < 0) {
            if (link.closed && link.keys.empty()) return EndRun(nowNs, targetNs);
            if (link.StandingStill()) {
                link.wake.wait(lock);
                pacer.anchored = false; // the time spent standing still is not made up
                continue;
            }
            const int64_t wallNs = wallClockNs();
            const PaceStep step = pacer.Step(nowNs, targetNs, wallNs);
            // Keys pressed before the window was closed still arrive before the end.
            if (!link.keys.empty()) arrivalNs = pacer.ArrivalTime(nowNs, targetNs, link.closed ? 0 : wallNs);
            if (arrivalNs >= 0) break;
            if (!step.wait || link.closed) return targetNs;
            link.wake.wait_until(lock,
                                 std::chrono::steady_clock::time_point(std::chrono::nanoseconds(step.untilWallNs)));
        }
        keys.swap(link.keys);
        link.Changed();
    }
    for (const uint8_t byte : keys) KbcArrive(arrivalNs, byte);
    return arrivalNs;
}

// The window was closed: the run ends at the next whole microsecond, exactly as a replay
// told to stop there ends, so a recording of this run plays back the same.
int64_t PacedHost::EndRun(int64_t nowNs, int64_t targetNs) {
    windowClosed = true;
    const int64_t endNs = (nowNs / NsPerUs + 1) * NsPerUs;
    if (!Machine.quitRequested && (Machine.stopAtNs < 0 || Machine.stopAtNs > endNs)) Machine.stopAtNs = endNs;
    return std::min(targetNs, endNs);
}
