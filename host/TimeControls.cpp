#include "host/TimeControls.h"

#include <algorithm>

#include "platform/Machine.h"

namespace {

int64_t NextWholeUs(int64_t ns) { return (ns / NsPerUs + 1) * NsPerUs; }

TimeDecision RunTo(int64_t atNs) { return {TimeAction::RunTo, atNs}; }
TimeDecision DeliverAt(int64_t atNs) { return {TimeAction::DeliverAt, atNs}; }

// Time spent waiting is not made up afterwards: the pacer picks up afresh.
TimeDecision WaitAfresh(TimeState& s, int64_t untilWallNs) {
    s.pacer.anchored = false;
    return {TimeAction::Wait, 0, untilWallNs};
}

// Paused: still, but for the steps asked for, each up to the start of the next retrace.
TimeDecision WhilePaused(TimeState& s, const TimeInputs& in) {
    if (s.stepUntilNs > in.nowNs) return RunTo(std::min(in.targetNs, s.stepUntilNs));
    s.stepUntilNs = -1;
    if (in.steps == 0) return WaitAfresh(s, -1);
    s.stepUntilNs = RetraceStartNs(RetraceIndexAt(in.nowNs) + 1);
    TimeDecision d = in.keysWaiting && NextWholeUs(in.nowNs) <= in.targetNs
                         ? DeliverAt(NextWholeUs(in.nowNs))
                         : RunTo(std::min(in.targetNs, s.stepUntilNs));
    d.tookStep = true;
    return d;
}

// Keys arrive at a whole microsecond (as a recording keeps them) within this step.
TimeDecision Paced(TimeState& s, const TimeInputs& in) {
    if (in.unpaced) {
        if (in.keysWaiting && NextWholeUs(in.nowNs) <= in.targetNs) return DeliverAt(NextWholeUs(in.nowNs));
        s.allowedUntilNs = in.nowNs + UnpacedLookEveryNs;
        return RunTo(in.targetNs);
    }
    const PaceStep step = s.pacer.Step(in.nowNs, in.targetNs, in.wallNs);
    if (in.keysWaiting)
        if (const int64_t at = s.pacer.ArrivalTime(in.nowNs, in.targetNs, in.wallNs); at >= 0) return DeliverAt(at);
    if (step.wait) return {TimeAction::Wait, 0, step.untilWallNs};
    s.allowedUntilNs = s.pacer.AllowedUntil(in.wallNs);
    return RunTo(in.targetNs);
}

TimeDecision Decide(TimeState& s, const TimeInputs& in) {
    if (in.standingStill) return WaitAfresh(s, -1);
    if (in.rewinding) {
        if (in.nextStepWallNs < 0 || in.wallNs >= in.nextStepWallNs) return {TimeAction::StepBack};
        return WaitAfresh(s, in.nextStepWallNs);
    }
    if (in.paused) return WhilePaused(s, in);
    s.stepUntilNs = -1;
    // A step the wall clock has already allowed needs no new look at it: a busy-wait asks
    // for one every microsecond.
    if (!in.keysWaiting && in.targetNs <= s.allowedUntilNs) return RunTo(in.targetNs);
    return Paced(s, in);
}

} // namespace

TimeDecision DecideTime(TimeState& s, const TimeInputs& in) {
    bool speedChanged = false;
    if (in.fast != s.fast) {
        s.fast = in.fast;
        s.pacer.SetSpeed(s.fast ? FastForwardSpeed : 1, in.nowNs, in.wallNs);
        s.allowedUntilNs = -1;
        speedChanged = true;
    }
    TimeDecision d = Decide(s, in);
    d.speedChanged = speedChanged;
    return d;
}
