#include <gtest/gtest.h>

#include "Fixture.h"
#include "platform/Host.h"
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

} // namespace
