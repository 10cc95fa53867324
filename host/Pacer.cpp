/*
 * Converts between machine and wall time from one anchor pair and a speed, moving the anchor when
 * the speed changes or the machine lags too far.
 */
#include "host/Pacer.h"

#include <algorithm>

namespace {

constexpr int64_t NsPerUs = 1'000;

int64_t CeilToUs(int64_t ns) { return (ns + NsPerUs - 1) / NsPerUs * NsPerUs; }

} // namespace

void Pacer::Anchor(int64_t machineNs, int64_t wallNs) {
    anchored = true;
    anchorMachineNs = machineNs;
    anchorWallNs = wallNs;
}

void Pacer::SetSpeed(int64_t newSpeed, int64_t machineNs, int64_t wallNs) {
    if (newSpeed == speed) return;
    speed = newSpeed;
    Anchor(machineNs, wallNs);
}

PaceStep Pacer::Step(int64_t nowNs, int64_t targetNs, int64_t wallNs) {
    if (!anchored) Anchor(nowNs, wallNs);
    if (MachineAt(wallNs) - targetNs > PaceReanchorNs) Anchor(targetNs, wallNs); // picks up from here
    const int64_t until = WallAt(targetNs);
    if (until - wallNs <= PaceSlackNs) return {};
    return {true, until};
}

// With nowNs 5000 and targetNs 7500, a wall clock at machine time 5200 gives 6000; at 7200 it
// rounds up to 8000, past the target, so -1.
int64_t Pacer::ArrivalTime(int64_t nowNs, int64_t targetNs, int64_t wallNs) const {
    const int64_t at = CeilToUs(std::clamp(MachineAt(wallNs), nowNs + 1, std::max(nowNs + 1, targetNs)));
    return at <= targetNs ? at : -1;
}
