/*
 * Drives the emulated sound card through its I/O ports and checks what reaches the mixer and, to
 * the nanosecond, when the interrupt arrives. The fixture installs a handler that logs machine
 * time, Bytes loads a DMA channel and Play sends the command that starts output; a test then moves
 * the clock and compares. For a DMA transfer Bytes has to run before Play, since the samples are
 * already in the mixer when Play returns.
 */
#include "platform/Dsp.h"

#include "Fixture.h"
#include "platform/Dma.h"
#include "platform/Memory.h"
#include "platform/Mixer.h"
#include "platform/Pic.h"
#include "platform/PortBus.h"

namespace {

constexpr uint16_t Command = 0x22C, Status = 0x22E, Data = 0x22A, ResetPort = 0x226;

std::vector<int64_t> InterruptTimes;

// Reading the status port acknowledges the card, and 0x20 ends the interrupt at the controller.
// Without both, later interrupts would not get through.
void CardHandler() {
    InterruptTimes.push_back(MachineTimeNs());
    PortIn(Status);
    PortOut(PicMasterCommand, 0x20);
}

class DspTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        InterruptTimes.clear();
        // Vector 0x0D is IRQ 5. The zero mask below opens the controller's lines, and 0xD1 turns
        // the speaker on, without which no samples reach the mixer.
        SetInterruptVector(0x0D, CardHandler);
        PortOut(PicMasterData, 0x00);
        PortOut(Command, 0xD1);
    }
    // Channel 1 set up for `count` bytes at linear 0x30000.
    void Bytes(const std::vector<uint8_t>& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) PokeByte(0x30000 + static_cast<uint32_t>(i), bytes[i]);
        // The channel is masked while it is reprogrammed. Address and count each go low byte first
        // through one port, and the count is the length less one: four bytes give 3, and an empty
        // vector would wrap to 65535.
        PortOut(DmaSingleMaskPort, 0x05);
        PortOut(DmaModePort, 0x49);
        PortOut(0x02, 0x00);
        PortOut(0x02, 0x00);
        const auto count = static_cast<uint16_t>(bytes.size() - 1);
        PortOut(0x03, static_cast<uint8_t>(count));
        PortOut(0x03, static_cast<uint8_t>(count >> 8));
        PortOut(0x83, 3);
        PortOut(DmaSingleMaskPort, 0x01);
    }
    // Time constant 156: one sample every 100 us. Returns the time the output starts.
    int64_t Play(uint8_t command, uint16_t count) {
        for (const uint8_t b : {uint8_t{0x40}, uint8_t{156}, command, static_cast<uint8_t>(count)}) PortOut(Command, b);
        // Output starts with the last count byte, so the time is taken just before that byte is
        // written.
        const int64_t start = MachineTimeNs();
        PortOut(Command, static_cast<uint8_t>(count >> 8));
        return start;
    }
};

TEST_F(DspTest, ResetAnswersAndVersionIs302) {
    PortOut(ResetPort, 1);
    PortOut(ResetPort, 0);
    EXPECT_EQ(PortIn(Status) & 0x80, 0x80);
    EXPECT_EQ(PortIn(Data), 0xAA);
    EXPECT_EQ(PortIn(Status) & 0x80, 0x00);
    EXPECT_EQ(PortIn(Command) & 0x80, 0x00); // ready for a command
    PortOut(Command, 0xE1);
    EXPECT_EQ(PortIn(Data), 3);
    EXPECT_EQ(PortIn(Data), 2);
}

TEST_F(DspTest, NoCardMeansItsPortsReadFF) {
    MachineSettings settings;
    settings.soundCard.present = false;
    Boot(settings);
    for (const uint16_t port : {ResetPort, Data, Command, Status}) EXPECT_EQ(PortIn(port), 0xFF) << port;
}

TEST_F(DspTest, EightBitTransferSoundsItsBytesAndInterruptsWhenItWouldEnd) {
    Bytes({0x80, 0xC0, 0x40, 0xFF});
    const int64_t start = Play(0x14, 3);
    ASSERT_EQ(Mixer.pcm.size(), 1u);
    EXPECT_EQ(Mixer.pcm[0].startNs, start);
    EXPECT_EQ(Mixer.pcm[0].periodNs, 100 * NsPerUs);
    // Each byte becomes (b - 0x80) * 256, so 0xC0 gives 0x4000 and 0xFF gives 0x7F00.
    EXPECT_EQ(Mixer.pcm[0].samples, (std::vector<int16_t>{0, 0x4000, -0x4000, 0x7F00}));
    AdvanceTo(start + 400 * NsPerUs - 1);
    EXPECT_TRUE(InterruptTimes.empty());
    AdvanceTo(start + 400 * NsPerUs);
    EXPECT_EQ(InterruptTimes, (std::vector<int64_t>{start + 400 * NsPerUs}));
}

void SilentHandler() { PortOut(PicMasterCommand, 0x20); }

TEST_F(DspTest, AnUnacknowledgedInterruptHoldsTheLineSoTheNextIsLost) {
    SetInterruptVector(0x0D, SilentHandler); // never reads the status port
    // The first end raises the line and nothing lowers it, so the second makes no new edge.
    for (int i = 0; i < 2; ++i) {
        Play(0x80, 0);
        AdvanceBy(1 * NsPerMs);
    }
    EXPECT_TRUE(Dsp.irqPending);
    SetInterruptVector(0x0D, CardHandler);
    Play(0x80, 0);
    AdvanceBy(1 * NsPerMs);
    EXPECT_TRUE(InterruptTimes.empty());
    // The status read lowers the line, so the next end is seen again.
    PortIn(Status);
    Play(0x80, 0);
    AdvanceBy(1 * NsPerMs);
    EXPECT_EQ(InterruptTimes.size(), 1u);
}

TEST_F(DspTest, AdpcmTransferLastsAsLongAsItsDecodedSamples) {
    Bytes({0x80, 0x11, 0x11});
    const int64_t start = Play(0x75, 2); // reference byte and four 4-bit codes
    // Each code 1 raises the 8-bit level by one, which is 256 in 16 bits. Five samples of 100 us
    // last 500 us.
    EXPECT_EQ(Mixer.pcm[0].samples, (std::vector<int16_t>{0, 256, 512, 768, 1024}));
    AdvanceTo(start + 500 * NsPerUs);
    EXPECT_EQ(InterruptTimes, (std::vector<int64_t>{start + 500 * NsPerUs}));
}

TEST_F(DspTest, SilenceIsQuietAndInterruptsAtItsEnd) {
    const int64_t start = Play(0x80, 9);
    EXPECT_TRUE(Mixer.pcm.empty() || Mixer.pcm[0].samples == std::vector<int16_t>(10, 0));
    AdvanceTo(start + 1 * NsPerMs);
    EXPECT_EQ(InterruptTimes, (std::vector<int64_t>{start + 1 * NsPerMs}));
}

TEST_F(DspTest, HaltHoldsTheRestUntilContinue) {
    Bytes(std::vector<uint8_t>(10, 0x90));
    const int64_t start = Play(0x14, 9);
    AdvanceTo(start + 250 * NsPerUs);
    PortOut(Command, 0xD0); // samples 0..2 have begun
    EXPECT_EQ(Mixer.pcm[0].endNs, start + 250 * NsPerUs);
    AdvanceTo(start + 5 * NsPerMs);
    EXPECT_TRUE(InterruptTimes.empty());
    const int64_t resumed = MachineTimeNs();
    PortOut(Command, 0xD4);
    AdvanceTo(resumed + 2 * NsPerMs);
    // Three of the ten samples had begun, which leaves seven of 100 us; the one that was cut is
    // not resumed.
    EXPECT_EQ(InterruptTimes, (std::vector<int64_t>{resumed + 700 * NsPerUs}));
}

TEST_F(DspTest, SpeakerOffSilencesWithoutStoppingTheTransfer) {
    PortOut(Command, 0xD3);
    Bytes({0x90, 0x90});
    const int64_t start = Play(0x14, 1);
    EXPECT_TRUE(Mixer.pcm.empty());
    AdvanceTo(start + 200 * NsPerUs);
    EXPECT_EQ(InterruptTimes.size(), 1u);
}

TEST_F(DspTest, ADryDmaChannelLeavesTheDspWaitingWithoutAnInterrupt) {
    Bytes({0x90, 0x90});
    Play(0x14, 9); // asks for ten bytes, the channel has two
    AdvanceBy(10 * NsPerMs);
    EXPECT_TRUE(InterruptTimes.empty());
}

TEST_F(DspTest, ResetStopsOutputAndItsInterrupt) {
    Bytes({0x90, 0x90});
    Play(0x14, 1);
    PortOut(ResetPort, 1);
    PortOut(ResetPort, 0);
    // The two samples would have ended after 200 us, well inside this wait.
    AdvanceBy(1 * NsPerMs);
    EXPECT_TRUE(InterruptTimes.empty());
    EXPECT_FALSE(Dsp.speakerOn);
}

} // namespace
