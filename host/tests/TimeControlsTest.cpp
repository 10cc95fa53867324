// The time controls' policy as a transition table: from a state and what the host sees, the
// decision and the state that follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/TimeControls.h"
#include "platform/Machine.h"

namespace {

constexpr int64_t Ms = 1'000'000;

// A state whose pacer ties the machine time to the wall time given. The fast flag follows from the
// speed, so a row cannot set the two at odds.
TimeState Anchored(int64_t machineNs, int64_t wallNs, int64_t speed = 1) {
    TimeState s;
    s.pacer.Anchor(machineNs, wallNs);
    s.pacer.speed = speed;
    s.fast = speed != 1;
    return s;
}

// The first two times are on the machine's clock and the third on the wall's. The remaining inputs
// keep their defaults, which the rows read as running, paced, at normal speed and with no keys
// waiting.
TimeInputs At(int64_t nowNs, int64_t targetNs, int64_t wallNs) {
    TimeInputs in;
    in.nowNs = nowNs;
    in.targetNs = targetNs;
    in.wallNs = wallNs;
    return in;
}

// Works on its own copy of the inputs and returns it, so a row can switch on a few flags inside
// the table's initializer.
template <typename F> TimeInputs With(TimeInputs in, F change) {
    change(in);
    return in;
}

struct Case {
    std::string what;
    TimeState before;
    TimeInputs in;
    // In the rows the second value is the machine time to run to or deliver keys at, and the third
    // the wall time to wait for, where -1 in a wait means until something changes. The fourth is
    // true when the decision uses up one of the steps asked for, the fifth when the speed changes.
    TimeDecision decision;
    TimeState after;
};

// Clears only the flag; the anchor's times and speed stay as they were. A wait of unknown length
// needs this, since an anchor kept through it would count the wait as time the machine has to
// catch up.
TimeState Unanchored(TimeState s) {
    s.pacer.anchored = false;
    return s;
}

// Up to this machine time a run needs no new look at the wall clock. With both clocks anchored at
// 0 and the wall at 10 ms, the table expects 11 ms: one millisecond past what the clock has
// reached.
TimeState AllowedUntil(TimeState s, int64_t ns) {
    s.allowedUntilNs = ns;
    return s;
}

// The retrace that a frame step is heading for. It outlives a single decision, so a step reached
// in several runs takes only one of the steps asked for.
TimeState SteppingUntil(TimeState s, int64_t ns) {
    s.stepUntilNs = ns;
    return s;
}

} // namespace

TEST(TimeControlsTest, DecisionsFollowTheTable) {
    // Both clocks start at 0 and run at the same speed, so in rows built on this state machine and
    // wall times compare directly.
    const TimeState s = Anchored(0, 0);
    // The step rows set their target at 50 ms, beyond this retrace, so it is the retrace that ends
    // the run and not the target.
    const int64_t retrace1 = RetraceStartNs(1);
    // Key times are rounded up to a whole microsecond from the later of the machine's now and the
    // clock: now at 1'500 ns with the wall at 0 gives 2'000. Standing still is tested with
    // rewinding also set, to show that it wins. Where fast-forward starts, 12 ms of machine time
    // are left and the wait lasts from 2 to 5 ms of wall time, four times as fast.
    const std::vector<Case> cases = {
        {"on time it runs to the target and knows how far the clock allows",
         s,
         At(0, 5 * Ms, 10 * Ms),
         {TimeAction::RunTo, 5 * Ms},
         AllowedUntil(s, 11 * Ms)},
        {"ahead of the wall clock it waits for it", s, At(0, 5 * Ms, 0), {TimeAction::Wait, 0, 5 * Ms}, s},
        {"a step already allowed is run without a new look",
         AllowedUntil(s, 9 * Ms),
         At(0, 5 * Ms, 0),
         {TimeAction::RunTo, 5 * Ms},
         AllowedUntil(s, 9 * Ms)},
        {"waiting keys arrive at the next whole microsecond the clock has reached",
         s,
         With(At(1'500, 5 * Ms, 3 * Ms + 200), [](TimeInputs& i) { i.keysWaiting = true; }),
         {TimeAction::DeliverAt, 3 * Ms + 1'000},
         s},
        {"keys arrive even past what the clock allowed",
         AllowedUntil(s, 9 * Ms),
         With(At(1'500, 5 * Ms, 0), [](TimeInputs& i) { i.keysWaiting = true; }),
         {TimeAction::DeliverAt, 2'000},
         AllowedUntil(s, 9 * Ms)},
        {"standing still waits until something changes and drops the anchor",
         AllowedUntil(s, 9 * Ms),
         With(At(0, 5 * Ms, 0), [](TimeInputs& i) { i.standingStill = true, i.rewinding = true; }),
         {TimeAction::Wait, 0, -1},
         Unanchored(AllowedUntil(s, 9 * Ms))},
        {"rewinding steps back at once when no step is on show",
         s,
         With(At(0, 5 * Ms, 0), [](TimeInputs& i) { i.rewinding = true; }),
         {TimeAction::StepBack},
         s},
        {"rewinding waits while the step on show is not yet due",
         s,
         With(At(0, 5 * Ms, 100 * Ms), [](TimeInputs& i) { i.rewinding = true, i.nextStepWallNs = 150 * Ms; }),
         {TimeAction::Wait, 0, 150 * Ms},
         Unanchored(s)},
        {"rewinding steps back once the step on show is due",
         s,
         With(At(0, 5 * Ms, 150 * Ms), [](TimeInputs& i) { i.rewinding = true, i.nextStepWallNs = 150 * Ms; }),
         {TimeAction::StepBack},
         s},
        {"paused without steps waits until something changes",
         s,
         With(At(0, 5 * Ms, 10 * Ms), [](TimeInputs& i) { i.paused = true; }),
         {TimeAction::Wait, 0, -1},
         Unanchored(s)},
        {"a step asked for runs to the next retrace",
         s,
         With(At(0, 50 * Ms, 10 * Ms), [](TimeInputs& i) { i.paused = true, i.steps = 2; }),
         {TimeAction::RunTo, retrace1, -1, true},
         SteppingUntil(s, retrace1)},
        {"a step in progress goes on without taking another",
         SteppingUntil(s, retrace1),
         With(At(Ms, 50 * Ms, 10 * Ms), [](TimeInputs& i) { i.paused = true, i.steps = 2; }),
         {TimeAction::RunTo, retrace1},
         SteppingUntil(s, retrace1)},
        {"a step ended, the next waits for its own asking",
         SteppingUntil(s, retrace1),
         With(At(retrace1, 50 * Ms, 10 * Ms), [](TimeInputs& i) { i.paused = true; }),
         {TimeAction::Wait, 0, -1},
         Unanchored(s)},
        {"keys waiting at a step arrive at its start",
         s,
         With(At(1'500, 50 * Ms, 0), [](TimeInputs& i) { i.paused = true, i.steps = 1, i.keysWaiting = true; }),
         {TimeAction::DeliverAt, 2'000, -1, true},
         SteppingUntil(s, retrace1)},
        {"resumed, a step in progress is forgotten",
         SteppingUntil(s, retrace1),
         At(0, 5 * Ms, 10 * Ms),
         {TimeAction::RunTo, 5 * Ms},
         AllowedUntil(s, 11 * Ms)},
        {"unpaced it never waits and looks at the clock seldom",
         s,
         With(At(0, 5 * Ms, 0), [](TimeInputs& i) { i.unpaced = true; }),
         {TimeAction::RunTo, 5 * Ms},
         AllowedUntil(s, UnpacedLookEveryNs)},
        {"unpaced keys arrive at the next whole microsecond",
         s,
         With(At(1'500, 5 * Ms, 0), [](TimeInputs& i) { i.unpaced = true, i.keysWaiting = true; }),
         {TimeAction::DeliverAt, 2'000},
         s},
        {"fast-forward starts: a new anchor, the clock looked at again",
         AllowedUntil(s, 9 * Ms),
         With(At(8 * Ms, 20 * Ms, 2 * Ms), [](TimeInputs& i) { i.fast = true; }),
         {TimeAction::Wait, 0, 5 * Ms, false, true},
         Anchored(8 * Ms, 2 * Ms, FastForwardSpeed)},
        {"fast-forward ends at wall speed again",
         Anchored(0, 0, FastForwardSpeed),
         At(40 * Ms, 41 * Ms, 10 * Ms),
         {TimeAction::RunTo, 41 * Ms, -1, false, true},
         AllowedUntil(Anchored(40 * Ms, 10 * Ms), 41 * Ms)},
    };
    for (const Case& c : cases) {
        // DecideTime changes the state it is given, so it gets a copy. Both its return value and
        // the changed state are compared, since a right decision can still leave a wrong state for
        // the next call.
        TimeState state = c.before;
        EXPECT_EQ(DecideTime(state, c.in), c.decision) << c.what;
        EXPECT_EQ(state, c.after) << c.what;
    }
}
