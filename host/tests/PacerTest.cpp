#include <gtest/gtest.h>

#include "Fixture.h"
#include "host/AudioOut.h"
#include "host/HostLink.h"
#include "host/PacedHost.h"
#include "input/Keyboard.h"
#include "host/Pacer.h"
#include "platform/KeyboardController.h"
#include "platform/Mixer.h"

namespace {

constexpr int64_t Ms = 1'000'000;

TEST(PacerTest, WaitsUntilTheWallClockReachesTheTarget) {
    struct Case {
        int64_t nowNs, targetNs, wallNs;
        PaceStep step;
        int64_t anchorMachineNs;
    };
    // Anchored at machine 0 = wall 1000 ms.
    for (const Case& c : {
             Case{0, 10 * Ms, 1000 * Ms, {true, 1010 * Ms}, 0}, // ahead: sleep
             Case{5 * Ms, 10 * Ms, 1009 * Ms + 1, {}, 0},       // within the slack
             Case{0, 100 * Ms, 1100 * Ms, {}, 0},               // a long sleep is over
             Case{20 * Ms, 30 * Ms, 1040 * Ms, {}, 0},          // behind: go on
             Case{20 * Ms, 30 * Ms, 1080 * Ms, {}, 0},          // 50 ms behind: still catching up
             Case{20 * Ms, 30 * Ms, 1081 * Ms, {}, 30 * Ms},    // more: start afresh from the target
         }) {
        Pacer pacer;
        pacer.Anchor(0, 1000 * Ms);
        EXPECT_EQ(pacer.Step(c.nowNs, c.targetNs, c.wallNs), c.step) << c.wallNs;
        EXPECT_EQ(pacer.anchorMachineNs, c.anchorMachineNs);
    }
    Pacer fresh;
    EXPECT_EQ(fresh.Step(7 * Ms, 9 * Ms, 500 * Ms), (PaceStep{true, 502 * Ms}));
}

TEST(PacerTest, InputArrivesOnAWholeMicrosecondAfterNow) {
    Pacer pacer;
    pacer.Anchor(0, 0);
    EXPECT_EQ(pacer.ArrivalTime(1000, 5'000'000, 2'500'001), 2'501'000);
    EXPECT_EQ(pacer.ArrivalTime(1000, 5'000'000, 0), 2000);              // never at now itself
    EXPECT_EQ(pacer.ArrivalTime(1000, 5'000'000, 9'000'000), 5'000'000); // not past the target
    EXPECT_EQ(pacer.ArrivalTime(1001, 1500, 0), -1);                     // no whole microsecond in reach
}

// Fast-forward: four machine milliseconds to each of the wall clock's, from where it began.
TEST(PacerTest, FasterSpeedPacesAtAMultipleOfTheWallClock) {
    Pacer pacer;
    pacer.Anchor(0, 0);
    pacer.SetSpeed(4, 100 * Ms, 100 * Ms);
    EXPECT_EQ(pacer.MachineAt(110 * Ms), 140 * Ms);
    EXPECT_EQ(pacer.Step(140 * Ms, 180 * Ms, 110 * Ms), (PaceStep{true, 120 * Ms}));
    pacer.SetSpeed(1, 180 * Ms, 120 * Ms);
    EXPECT_EQ(pacer.MachineAt(130 * Ms), 190 * Ms);
}

// A wall clock that moves a millisecond at each look, so that no wait lasts.
int64_t Ticking() {
    static int64_t wallNs = 0;
    return wallNs += Ms;
}

std::vector<KeyboardArrival> Arrived;
void Observe(int64_t timeNs, uint8_t byte) { Arrived.push_back({timeNs, byte}); }

class PacedHostTest : public MachineTest {
  protected:
    HostLink link;
    PacedHost host{link, Ticking};

    void Press(std::vector<uint8_t> bytes, std::vector<uint8_t> typed = {}) {
        std::lock_guard lock(link.mutex);
        link.typedKeys = typed.empty() ? bytes : std::move(typed);
        link.keys = std::move(bytes);
        link.Changed();
    }
};

TEST_F(PacedHostTest, LongWaitEnds) { EXPECT_EQ(host.Pace(0, 100 * Ms), 100 * Ms); }

int64_t StillWallNs = 0;
int Looks = 0;
int64_t Still() {
    ++Looks;
    return StillWallNs;
}

// A busy-wait's microsecond steps up to where the last look allowed take no new look; the
// first step past it does.
TEST_F(PacedHostTest, TheClockIsReadAgainOnlyPastWhatItAllowed) {
    PacedHost still{link, Still};
    StillWallNs = 1000 * Ms;
    Looks = 0;
    for (int64_t ns = 0; ns < PaceSlackNs; ns += 1000) ASSERT_EQ(still.Pace(ns, ns + 1000), ns + 1000);
    EXPECT_EQ(Looks, 1);
    StillWallNs += 10 * Ms;
    EXPECT_EQ(still.Pace(PaceSlackNs, PaceSlackNs + 1000), PaceSlackNs + 1000);
    EXPECT_EQ(Looks, 2);
}

TEST_F(PacedHostTest, KeysArriveAtTheTimePaceReturns) {
    AdvanceTo(3'000'500);
    Machine.host = &host;
    Press({0x1C, 0x9C});
    const int64_t at = host.Pace(3'000'500, 4'000'000);
    EXPECT_EQ(at, 3'001'000);
    ASSERT_EQ(KeyboardController.queue.size(), 2u);
    EXPECT_EQ(KeyboardController.queue[0], (KeyboardArrival{3'001'000, 0x1C}));
    EXPECT_FALSE(link.attention);
    EXPECT_EQ(host.Pace(3'000'500, 4'000'000), 4'000'000);
}

// The key map's bytes while the game reads its own keys; the keys themselves while the BIOS
// reads typed letters (the quit question): `key left J` leaves J its letter.
TEST_F(PacedHostTest, TypedLettersGoOffTheMap) {
    Machine.host = &host;
    for (const bool installed : {true, false}) {
        Keyboard.KeyboardInstalled = installed;
        KeyboardController.queue.clear();
        Press({0xE0, 0x4B}, {0x24});
        host.Pace(MachineTimeNs(), MachineTimeNs() + 10 * Ms);
        std::vector<uint8_t> arrived;
        for (const KeyboardArrival& a : KeyboardController.queue) arrived.push_back(a.byte);
        EXPECT_EQ(arrived, installed ? (std::vector<uint8_t>{0xE0, 0x4B}) : (std::vector<uint8_t>{0x24})) << installed;
        EXPECT_TRUE(link.typedKeys.empty() && link.keys.empty());
    }
}

// A closed window ends the run at the next whole microsecond, as a replay stopped there
// ends; keys pressed before the close still come first.
TEST_F(PacedHostTest, ClosedWindowEndsTheRunAfterTheLastKeys) {
    AdvanceTo(2'000'300);
    Machine.host = &host;
    Arrived.clear();
    KeyboardController.arrivalObserver = Observe;
    Press({0x01});
    {
        std::lock_guard lock(link.mutex);
        link.closed = true;
        link.Changed();
    }
    EXPECT_THROW(AdvanceTo(10 * Ms), QuitSignal);
    EXPECT_EQ(Arrived, (std::vector<KeyboardArrival>{{2'001'000, 0x01}}));
    EXPECT_EQ(Machine.quitAtNs, 2'002'000);
    EXPECT_EQ(host.Pace(2'002'000, 90 * Ms), 90 * Ms); // the way out is not paced
}

TEST_F(PacedHostTest, PresentHandsTheScreenOverUntilTheWindowCloses) {
    std::vector<uint8_t> screen(64000, 7), dac(768, 9);
    host.Present(screen.data(), dac.data());
    EXPECT_TRUE(link.screenFresh);
    EXPECT_EQ(link.screen[63999], 7);
    EXPECT_EQ(link.dac[0], 9);
    link.screenFresh = false;
    {
        std::lock_guard lock(link.mutex);
        link.closed = true;
        link.Changed();
    }
    host.Pace(0, 1000);
    host.Present(screen.data(), dac.data());
    EXPECT_FALSE(link.screenFresh);
}

} // namespace

namespace {

// The device's clock and machine time drift apart a little: the queue is held near its
// target by taking slightly more or fewer frames, never by more than half a per cent.
TEST(AudioOutTest, PullsMoreWhenTheQueueGrowsAndFewerWhenItShrinks) {
    struct Case {
        int64_t queued;
        int pulled;
    };
    for (const Case& c : {Case{MixerLatencyFrames, 1000}, Case{MixerLatencyFrames * 2, 1005},
                          Case{MixerLatencyFrames * 10, 1005}, Case{MixerLatencyFrames / 2, 998}, Case{0, 995}})
        EXPECT_EQ(FramesToPull(1000, c.queued), c.pulled) << c.queued;
}

} // namespace
