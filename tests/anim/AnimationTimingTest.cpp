/*
 * Measures on the machine's own clock how long the player holds its frames, in single and looping
 * plays, across midnight and with pauses. Expected times are worked out in FineTime units, with
 * some room for the colour writes and the rounding of clock reads. Keys and looks at the machine
 * are scheduled before the play starts, since PlayAnimation returns only at its end and the events
 * come due as machine time passes.
 */
#include <cmath>

#include "AnimationFixture.h"
#include "platform/KeyboardController.h"
#include "platform/Pit.h"

namespace {

using AnimationTimingTest = AnimationTest;

// Each step of the speed counts 65 units, so speed 5 gives 325, about 69.7 ms.
constexpr double FrameMs5 = 325 * FineUnitNs / 1e6; // speed 5: 325 FineTime units

// Rounded up from 0.768 ms, as it serves in upper bounds.
constexpr double DecodeMs = 0.8; // a numbered frame's 768 colour levels, 1 us each

double MsSince(int64_t startNs) { return static_cast<double>(MachineTimeNs() - startNs) / 1e6; }

TEST_F(AnimationTimingTest, SinglePlayMakesItsTimedStepsAtTheFileSpeed) {
    struct Case {
        uint16_t speed;
        bool distinctFrames;
        int16_t skipFrames, stopFrame;
        int steps;
        uint8_t lastShown;
    };
    // Without a skip, frame 1 is shown untimed and stop frame 5 leaves 4 steps. Skipping 2 shows
    // frames 1 to 3 untimed and leaves 2. A stop frame of 1 or below still makes one step.
    const Case cases[] = {
        {5, true, 0, 5, 4, 5},  {5, true, 0, 1, 1, 2}, {5, true, 2, 5, 2, 5},
        {5, true, 0, -3, 1, 2}, {0, true, 0, 5, 4, 5}, {5, false, 0, 5, 4, 1}, // empty frames take their full time
    };
    for (const Case& c : cases) {
        Boot(MachineSettings{});
        BiosSetVideoMode(0x13);
        std::vector<FliFrame> frames = NumberedFrames(6);
        if (!c.distinctFrames) frames.assign(6, frames[0]);
        WriteAnimation(EncodeFli(frames, c.speed));
        const int64_t start = MachineTimeNs();
        PlayAnimation("anim.fli", c.skipFrames, c.stopFrame, 0, 0);
        const double units = c.speed * 65.0;
        const double least = c.steps * units * FineUnitNs / 1e6;
        const int decoded = (c.skipFrames > 0 ? c.skipFrames + 1 : 1) + c.steps;
        // Two units a step allow for the rounding of clock reads, and every decoded frame adds its
        // colour writes. Speed 5 with 4 steps must take between about 279 and 285 ms.
        const double most = c.steps * (units + 2) * FineUnitNs / 1e6 + decoded * DecodeMs;
        EXPECT_GE(MsSince(start), least) << c.speed << " " << c.stopFrame;
        EXPECT_LE(MsSince(start), most) << c.speed << " " << c.stopFrame;
        EXPECT_EQ(PeekByte(VgaWindowLinear), c.lastShown) << c.speed << " " << c.stopFrame;
    }
}

TEST_F(AnimationTimingTest, LoopingPlayPausesAndEndsAfterTheStepInWhichAKeyCame) {
    struct Case {
        int16_t pauseFrame;
        uint16_t pauseMs;
        double keyMs;
        std::vector<uint8_t> shown; // from frame 2 on
    };
    // The key falls inside the last step listed. In the second case steps take 69.7 ms, so 150 ms
    // lies in the third, which shows frame 4 and is played to its end.
    const Case cases[] = {
        {3, 500, 2000, {2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}},
        {-1, 500, 150, {2, 3, 4}}, // a negative pause frame never matches
        {0, 100, 250, {2, 3, 4}},  // every step pauses
    };
    for (const Case& c : cases) {
        Boot(MachineSettings{});
        BiosSetVideoMode(0x13);
        WriteAnimation(EncodeFli(NumberedFrames(4), 5));
        const int64_t start = MachineTimeNs();
        KbcArrive(start + static_cast<int64_t>(c.keyMs * 1e6), 0x1E);
        WatchScreen();
        PlayAnimation("anim.fli", 0, 0, c.pauseFrame, c.pauseMs);
        const double endMs = MsSince(start);

        // The first sample is the screen before the play, and frame 1 is shown before the timed
        // steps, so both are dropped.
        std::vector<FrameSeen> seen(FramesSeen.begin() + 1, FramesSeen.end());
        while (!seen.empty() && seen.front().id != 2) seen.erase(seen.begin());
        std::vector<uint8_t> ids;
        for (const FrameSeen& f : seen) ids.push_back(f.id);
        EXPECT_EQ(ids, c.shown) << c.keyMs;
        // The step that starts with counter k shows frame k + 1.
        const auto stepMs = [&](uint8_t shown) {
            // Frame 1 comes back through the closing frame, in the step with counter 4 of this
            // four-frame file.
            const int k = shown == 1 ? 4 : shown - 1;
            const bool pauses = c.pauseFrame == 0 || k == c.pauseFrame;
            // The pause runs alongside the frame time and is not added to it: 500 ms gives 500.8,
            // not 570.
            return pauses ? std::max(FrameMs5, c.pauseMs + DecodeMs) : FrameMs5;
        };
        for (size_t i = 0; i + 1 < seen.size(); ++i) {
            EXPECT_NEAR(static_cast<double>(seen[i + 1].timeNs - seen[i].timeNs) / 1e6, stepMs(seen[i].id), 0.5)
                << c.keyMs << " step " << i;
        }
        const double lastEnd = static_cast<double>(seen.back().timeNs - start) / 1e6 + stepMs(seen.back().id);
        EXPECT_GE(lastEnd, c.keyMs);
        EXPECT_NEAR(endMs, lastEnd, 1.0) << c.keyMs;
        ASSERT_TRUE(BiosKeyPressed()) << "the key stays for the caller";
        // Scan code 0x1E in the high byte, the letter a in the low one.
        EXPECT_EQ(BiosReadKey(), 0x1E61);
    }
}

TEST_F(AnimationTimingTest, FineTimeCountsTicksAndTheirFractions) {
    PrepareFineTimer();
    EXPECT_EQ(Pit.mode, 2);
    EXPECT_EQ(Pit.divisor, 0x10000u);
    AdvanceBy(30 * NsPerMs + 7 * NsPerUs);
    const FineTime first = ReadFineTime();
    EXPECT_EQ(first >> 8, static_cast<FineTime>(PeekDword(BiosTickCount)));
    // 30 ms is about 140 units, still within the first tick of 256; the 200 ms below are about 932
    // and cross several ticks.
    EXPECT_NEAR(first & 0xFF, 30e6 / FineUnitNs, 1.0);
    AdvanceBy(200 * NsPerMs);
    EXPECT_NEAR(ReadFineTime() - first, 200e6 / FineUnitNs, 1.5);
}

TEST_F(AnimationTimingTest, WaitAcrossMidnightEndsAtItsTime) {
    // Midnight comes 100 ms into a play of about 279 ms, during the second step. The tick count
    // then starts again from 0, so a wait for a plain higher count would not end.
    Boot(MachineSettings{.timeOfDayMs = 24 * 3600 * 1000 - 100});
    BiosSetVideoMode(0x13);
    WriteAnimation(EncodeFli(NumberedFrames(6), 5));
    const int64_t start = MachineTimeNs();
    PlayAnimation("anim.fli", 0, 5, 0, 0);
    EXPECT_LT(PeekDword(BiosTickCount), 10u) << "the count restarted";
    EXPECT_NEAR(MsSince(start), 4 * FrameMs5, 2.0);
}

std::vector<bool> InterruptsSeen;

TEST_F(AnimationTimingTest, InterruptsWaitWhileAFrameIsDecoded) {
    WriteAnimation(EncodeFli(NumberedFrames(2), 5));
    InterruptsSeen.clear();
    // Scheduled looks run even while interrupts are off, which is how the first can record false.
    const auto look = [](uint64_t) { InterruptsSeen.push_back(Machine.interruptsEnabled); };
    const int64_t start = MachineTimeNs();
    Schedule(start + 400 * NsPerUs, look, 0); // amid frame 1's 768 colour levels
    Schedule(start + 30 * NsPerMs, look, 0);  // in frame 2's wait
    PlayAnimation("anim.fli", 0, 1, 0, 0);
    EXPECT_EQ(InterruptsSeen, (std::vector<bool>{false, true}));
}

} // namespace
