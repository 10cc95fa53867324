// Keeps machine time in step with the wall clock: the machine never runs ahead of real
// time, and after a slow stretch it picks up from where it is instead of racing.
#pragma once

#include <cstdint>

constexpr int64_t PaceReanchorNs = 50'000'000; // behind by more than this: start afresh
constexpr int64_t PaceSlackNs = 1'000'000;     // running ahead by less is not worth a sleep

struct PaceStep {
    bool wait = false;
    int64_t untilWallNs = 0; // when waiting: the wall time at which the target is reached
    bool operator==(const PaceStep&) const = default;
};

struct Pacer {
    bool anchored = false;
    int64_t anchorMachineNs = 0;
    int64_t anchorWallNs = 0;
    int64_t speed = 1; // machine seconds per wall second (fast-forward: more)
    bool operator==(const Pacer&) const = default;

    void Anchor(int64_t machineNs, int64_t wallNs);
    // A new speed from the moment the wall clock shows wallNs on, at machine time machineNs.
    void SetSpeed(int64_t newSpeed, int64_t machineNs, int64_t wallNs);
    // The machine time the wall clock has reached.
    int64_t MachineAt(int64_t wallNs) const { return anchorMachineNs + (wallNs - anchorWallNs) * speed; }
    int64_t WallAt(int64_t machineNs) const { return anchorWallNs + (machineNs - anchorMachineNs) / speed; }
    // May the machine move from nowNs to targetNs at wall time wallNs, or must it wait?
    PaceStep Step(int64_t nowNs, int64_t targetNs, int64_t wallNs);
    // How far Step at wallNs lets the machine run without waiting.
    int64_t AllowedUntil(int64_t wallNs) const { return MachineAt(wallNs + PaceSlackNs); }
    // The machine time at which input that is there at wallNs arrives, or -1 when there is
    // none in this step: a whole microsecond (as a recording keeps it) after nowNs and up to
    // targetNs, so that a replay delivers it in the very same step.
    int64_t ArrivalTime(int64_t nowNs, int64_t targetNs, int64_t wallNs) const;
};
