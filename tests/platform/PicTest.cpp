/*
 * Raises request lines on the emulated interrupt controller pair and compares the order in which
 * they are served. Handlers for five lines append their number to Served, which SetUp empties.
 * SetUp leaves interrupts disabled, so a test can queue several requests before EnableInterrupts
 * lets them in.
 */
#include "platform/Pic.h"

#include <vector>

#include "Fixture.h"
#include "platform/PortBus.h"

namespace {

std::vector<int> Served;

void Serve(int line, bool acknowledge) {
    Served.push_back(line);
    if (!acknowledge) return;
    // A line of 8 or more is in service on both controllers, so it needs an end of interrupt on
    // each.
    if (line >= 8) PortOut(PicSlaveCommand, 0x20);
    PortOut(PicMasterCommand, 0x20);
}

template <int Line, bool Ack> void Handler() { Serve(Line, Ack); }

class PicTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        Served.clear();
        PortOut(PicMasterData, 0x00);
        PortOut(PicSlaveData, 0x00);
        SetInterruptVector(0x08, Handler<0, true>);
        SetInterruptVector(0x09, Handler<1, true>);
        SetInterruptVector(0x0D, Handler<5, true>);
        SetInterruptVector(0x0E, Handler<6, false>);
        SetInterruptVector(0x72, Handler<10, true>);
        DisableInterrupts();
    }
};

TEST_F(PicTest, ServesRequestsInPriorityOrderWithSlaveLinesAtTheCascadePosition) {
    RaiseIrq(5);
    RaiseIrq(10);
    RaiseIrq(1);
    EnableInterrupts();
    EXPECT_EQ(Served, (std::vector<int>{1, 10, 5}));
}

TEST_F(PicTest, MaskedLineWaitsUntilUnmasked) {
    PortOut(PicMasterData, 0x20);
    RaiseIrq(5);
    EnableInterrupts();
    EXPECT_TRUE(Served.empty());
    EXPECT_EQ(PortIn(PicMasterData), 0x20);
    PortOut(PicMasterData, 0x00);
    EXPECT_EQ(Served, (std::vector<int>{5}));
}

TEST_F(PicTest, LowerPriorityWaitsForEndOfInterruptOfHigherOne) {
    RaiseIrq(6); // its handler sends no end of interrupt
    EnableInterrupts();
    RaiseIrq(5); // higher priority still gets through
    RaiseIrq(6);
    AdvanceBy(1000);
    EXPECT_EQ(Served, (std::vector<int>{6, 5}));
    RaiseIrq(7); // lower than 6: blocked while 6 is in service
    AdvanceBy(1000);
    EXPECT_EQ(Served.size(), 2u);
    // The repeated 6 outranks 7, and its handler again leaves it in service, so 7 stays blocked.
    PortOut(PicMasterCommand, 0x20); // ends 6; its repeated request comes next, then 7's
    EXPECT_EQ(Served, (std::vector<int>{6, 5, 6}));
}

TEST_F(PicTest, RepeatedRequestWhilePendingIsLost) {
    RaiseIrq(5);
    RaiseIrq(5);
    EnableInterrupts();
    EXPECT_EQ(Served, (std::vector<int>{5}));
}

TEST_F(PicTest, InServiceRegisterReadsThroughOcw3) {
    RaiseIrq(6);
    EnableInterrupts();
    PortOut(PicMasterCommand, 0x0B);
    EXPECT_EQ(PortIn(PicMasterCommand), 0x40);
    PortOut(PicMasterCommand, 0x60 | 6); // specific end of interrupt
    EXPECT_EQ(PortIn(PicMasterCommand), 0x00);
}

} // namespace
