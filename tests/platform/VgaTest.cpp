/*
 * Checks how the palette index steps through the emulated registers and when vertical retrace
 * begins and ends. The tests move the machine clock to chosen moments around numbered retraces and
 * compare.
 */
#include "platform/Vga.h"

#include "Fixture.h"
#include "platform/PortBus.h"
#include "video/Video.h"

namespace {

using VgaTest = MachineTest;

TEST_F(VgaTest, DacIndexStepsAfterEachTriple) {
    PortOut(DacWriteIndexPort, 254);
    // Nine values fill entries 254, 255 and 0, three bytes each.
    for (uint8_t v : {1, 2, 3, 4, 5, 6, 7, 8, 9}) PortOut(DacDataPort, v);
    EXPECT_EQ(Vga.dac[254 * 3], 1);
    EXPECT_EQ(Vga.dac[255 * 3 + 2], 6);
    EXPECT_EQ(Vga.dac[0], 7); // the index wraps to 0
    PortOut(DacReadIndexPort, 255);
    EXPECT_EQ(PortIn(DacDataPort), 4);
    EXPECT_EQ(PortIn(DacDataPort), 5);
    EXPECT_EQ(PortIn(DacDataPort), 6);
    EXPECT_EQ(PortIn(DacDataPort), 7); // next entry
}

TEST_F(VgaTest, WaitRetraceReturnsAtTheStartOfTheNextRetrace) {
    AdvanceTo(RetraceStartNs(3) + 30'000); // inside retrace 3
    // Already inside a retrace, the wait must pass over the rest of it and stop at the next start.
    WaitRetrace();
    EXPECT_GE(MachineTimeNs(), RetraceStartNs(4));
    EXPECT_LT(MachineTimeNs(), RetraceStartNs(4) + 2'001);
    AdvanceTo(RetraceStartNs(4) + 500'000); // between retraces
    WaitRetrace();
    EXPECT_GE(MachineTimeNs(), RetraceStartNs(5));
    EXPECT_LT(MachineTimeNs(), RetraceStartNs(5) + 2'001);
}

TEST_F(VgaTest, RetraceBitIsSetForItsFirst64Microseconds) {
    EXPECT_TRUE(InRetrace(RetraceStartNs(7)));
    EXPECT_TRUE(InRetrace(RetraceStartNs(7) + 63'999));
    EXPECT_FALSE(InRetrace(RetraceStartNs(7) + 64'000));
    // Retrace 70 starts exactly at one second, so the rate is 70 a second.
    EXPECT_EQ(RetraceStartNs(70), NsPerSecond);
}

} // namespace
