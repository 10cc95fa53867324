#include <gtest/gtest.h>

#include "Fixture.h"
#include "platform/Bios.h"
#include "platform/Host.h"
#include "platform/KeyboardController.h"
#include "platform/Memory.h"
#include "platform/Vga.h"

namespace {

struct RecordingHost : Host {
    std::vector<std::pair<int64_t, uint8_t>> presented; // machine time, first pixel
    void VideoModeChanged(uint8_t) override {}
    void Present(const uint8_t* screen, const uint8_t*) override { presented.push_back({MachineTimeNs(), screen[0]}); }
    int64_t Pace(int64_t, int64_t targetNs) override { return targetNs; }
};

class PresentTest : public MachineTest {
  protected:
    RecordingHost host;
    void SetUp() override {
        MachineTest::SetUp();
        Machine.host = &host;
        SetVideoMode(0x13);
    }
};

// A picture drawn in the retrace that was just presented still shows during the wait after
// it, at the next retrace, not only when the wait is over.
TEST_F(PresentTest, ChangeRightAfterAPresentShowsAtTheNextRetraceOfTheWait) {
    PokeByte(VgaWindowLinear, 1);
    Delay(1);
    PokeByte(VgaWindowLinear, 2);
    Delay(2500);
    ASSERT_EQ(host.presented.size(), 2u);
    EXPECT_EQ(host.presented[0], (std::pair<int64_t, uint8_t>{0, 1}));
    EXPECT_EQ(host.presented[1], (std::pair<int64_t, uint8_t>{RetraceStartNs(1), 2}));
    EXPECT_EQ(MachineTimeNs(), 2501 * NsPerMs);
}

TEST_F(PresentTest, NothingChangedNothingPresented) {
    Delay(1);
    PokeByte(VgaWindowLinear, 0); // the same as before
    Delay(100);
    EXPECT_EQ(host.presented.size(), 1u);
}

// A key the host hands in while the program waits for an interrupt ends the wait when it
// arrives, as the same key in a replay, scheduled before the wait began, does.
TEST(WaitForInterruptTest, KeyHandedInDuringTheWaitEndsItAtItsArrival) {
    constexpr int64_t TimerAt = 20 * NsPerMs, KeyAt = 5 * NsPerMs;
    struct KeyHost : RecordingHost {
        bool handed = false;
        int64_t Pace(int64_t nowNs, int64_t targetNs) override {
            if (handed || targetNs < KeyAt || nowNs >= KeyAt) return targetNs;
            handed = true;
            KbcArrive(KeyAt, 0x1E);
            return KeyAt;
        }
    };
    std::vector<int64_t> seenAt;
    for (const bool live : {false, true}) {
        ResetMachine({});
        KeyHost host;
        if (live) Machine.host = &host;
        else KbcArrive(KeyAt, 0x1E);
        Schedule(
            TimerAt, [](uint64_t) {}, 0);
        while (!BiosKeyPressed()) WaitForInterrupt();
        seenAt.push_back(MachineTimeNs());
        Machine.host = nullptr;
    }
    EXPECT_LT(seenAt[0], KeyAt + NsPerMs);
    EXPECT_EQ(seenAt[1], seenAt[0]);
}

} // namespace
