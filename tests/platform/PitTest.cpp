/*
 * Programs timer channel 0 through its ports and checks the tick times and the counts read back
 * while machine time is advanced. CountTick, on the timer's vector, stores the machine time of
 * each tick in TickTimes. Program must come first, since its control byte sets the mode in which
 * the counts then run.
 */
#include "platform/Pit.h"

#include <vector>

#include "Fixture.h"
#include "platform/PortBus.h"

namespace {

std::vector<int64_t> TickTimes;

void CountTick() {
    TickTimes.push_back(MachineTimeNs());
    // Without the end of interrupt the line stays in service and no second tick arrives.
    PortOut(0x20, 0x20);
}

class PitTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        TickTimes.clear();
        SetInterruptVector(0x08, CountTick);
    }
    void Program(uint8_t control, uint16_t divisor) {
        PortOut(PitControlPort, control);
        PortOut(PitChannel0Port, static_cast<uint8_t>(divisor));
        PortOut(PitChannel0Port, static_cast<uint8_t>(divisor >> 8));
    }
    uint16_t LatchedCount() {
        // Control byte 0 latches channel 0, whose count is then read low byte first.
        PortOut(PitControlPort, 0x00);
        const uint8_t low = PortIn(PitChannel0Port);
        return static_cast<uint16_t>(low | (PortIn(PitChannel0Port) << 8));
    }
};

TEST_F(PitTest, DivisorSetsTheInterruptRate) {
    struct Case {
        uint8_t control;
        uint16_t divisor;
        int64_t periodNs;
    };
    // A divisor of 0 counts as 65536, which gives the period of about 54.9 ms.
    for (const Case c : {Case{0x36, 0, 54925438}, Case{0x34, 23861, 19997719}, Case{0x36, 23861, 19997719}}) {
        ResetMachine();
        TickTimes.clear();
        SetInterruptVector(0x08, CountTick);
        Program(c.control, c.divisor);
        const int64_t start = MachineTimeNs();
        AdvanceTo(start + 10 * c.periodNs + 1000);
        ASSERT_EQ(TickTimes.size(), 10u) << c.divisor;
        EXPECT_NEAR(static_cast<double>(TickTimes[9] - TickTimes[0]), 9.0 * c.periodNs, 1000.0) << c.divisor;
    }
}

TEST_F(PitTest, LatchedCountDescendsAsTimePasses) {
    Program(0x34, 10000); // mode 2: counts 10000 down to 1
    const uint16_t first = LatchedCount();
    AdvanceBy(4'000'000); // 4 ms is 4772 clocks
    const uint16_t later = LatchedCount();
    EXPECT_GT(first, 9990);
    EXPECT_NEAR(first - later, 4773, 3);
}

TEST_F(PitTest, SquareWaveCountsDownByTwoTwicePerPeriod) {
    Program(0x36, 10000);
    AdvanceBy(2'000'000); // 2386 clocks into the first half
    const uint16_t count = LatchedCount();
    EXPECT_EQ(count % 2, 0);
    EXPECT_NEAR(10000 - count, 2 * 2387, 6);
    AdvanceBy(4'200'000); // past the half period of 5000 clocks: counting from the top again
    // 6.2 ms is about 7398 clocks, 2398 into the second half, so the count is near 5204.
    EXPECT_GT(LatchedCount(), 10000 - 2 * 2500);
}

TEST_F(PitTest, LatchHoldsItsValueUntilBothBytesAreRead) {
    Program(0x34, 50000);
    PortOut(PitControlPort, 0x00);
    const uint8_t low = PortIn(PitChannel0Port);
    AdvanceBy(10'000'000);
    PortOut(PitControlPort, 0x00); // ignored: the first latch is still unread
    const uint16_t value = static_cast<uint16_t>(low | (PortIn(PitChannel0Port) << 8));
    // 10 ms is about 11932 clocks, so a fresh latch would have read near 38000.
    EXPECT_GT(value, 49990);
}

} // namespace
