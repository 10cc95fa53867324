// The time controls' one policy, for every host: from what is held and asked for and where
// machine and wall clock stand, what the machine does next. The hosts differ only in how they
// wait (the window blocks on its link, the page yields to the browser).
#pragma once

#include <cstdint>

#include "host/Pacer.h"

constexpr int64_t FastForwardSpeed = 4;
constexpr int64_t UnpacedLookEveryNs = 10'000'000; // unpaced: machine time between looks at the wall clock

struct TimeInputs {
    bool rewinding = false;     // the rewind key held
    bool fast = false;          // the fast-forward key held
    bool paused = false;        // the host's pause (or its menu)
    int steps = 0;              // retraces asked for while paused
    bool standingStill = false; // not on show: a hidden page, an unfocused window
    bool keysWaiting = false;
    bool unpaced = false;        // a replay watched at full speed, a closed window's last keys
    int64_t nextStepWallNs = -1; // while rewinding: when the next step back is due; -1: at once
    int64_t nowNs = 0;           // machine time
    int64_t targetNs = 0;        // how far the machine asks to run
    int64_t wallNs = 0;
};

enum class TimeAction {
    RunTo,     // the machine runs up to atNs
    DeliverAt, // the waiting keys arrive at atNs, and the machine runs up to there
    Wait,      // until the wall clock shows untilWallNs (-1: until something changes), then ask again
    StepBack,  // the run goes back a step
};

struct TimeDecision {
    TimeAction action = TimeAction::RunTo;
    int64_t atNs = 0;
    int64_t untilWallNs = -1;
    bool tookStep = false;     // one of the steps asked for is under way
    bool speedChanged = false; // fast-forward started or ended: its sound is skipped, not sped up
    bool operator==(const TimeDecision&) const = default;
};

// What the policy keeps for one run; a rebuilt run starts with it afresh.
struct TimeState {
    Pacer pacer;
    bool fast = false;
    int64_t stepUntilNs = -1;    // a frame step in progress ends here
    int64_t allowedUntilNs = -1; // the wall clock's last reading lets the machine run up to here
    bool operator==(const TimeState&) const = default;
};

TimeDecision DecideTime(TimeState& state, const TimeInputs& in);
