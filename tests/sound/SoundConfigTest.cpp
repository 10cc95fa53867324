/*
 * Runs the sound configuration code on the emulated machine and checks what it prints and what
 * state it leaves behind. Most tests write a settings file, call ReadSoundConfig through Run, and
 * compare the captured text with SoundConfig, the exit chain in Runtime and the interrupt state.
 * Others call DetectSoundCard directly with an interrupt line, base port and DMA channel. A test
 * that boots its own machine must do so before it writes settings or detects the card, because
 * both work on the machine that is running.
 */
#include "sound/SoundConfig.h"

#include "Fixture.h"
#include "platform/KeyboardController.h"
#include "platform/Pic.h"
#include "platform/PortBus.h"
#include "platform/Runtime.h"
#include "sound/SamplePlayback.h"

namespace {

// Only the address matters. With this in Runtime.exitProc before playback starts, a later
// comparison tells whether playback's own step is still on top of it or has been taken off again.
void EarlierStep() {}

class SoundConfigTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        Runtime.exitProc = EarlierStep;
        SamplePlaybackStartup();
    }
    void Config(const std::string& text) {
        WriteBytes(folder / "save" / "sound.cfg", std::vector<uint8_t>(text.begin(), text.end()));
    }
    // GoogleTest allows one stdout capture at a time, so the capture is closed before the halt is
    // passed on. Without that, a second Run in the same test would abort the test program.
    std::string Run() {
        testing::internal::CaptureStdout();
        try {
            ReadSoundConfig();
        } catch (const HaltSignal&) {
            testing::internal::GetCapturedStdout();
            throw;
        }
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(SoundConfigTest, FoundCardReportsItsValuesWhetherOnOneLineOrThree) {
    for (const std::string text : {"2 5 1", "2\r\n5\r\n1\r\n"}) {
        Boot(MachineSettings{});
        Runtime.exitProc = EarlierStep;
        SamplePlaybackStartup();
        Config(text);
        // The file gives base, line, channel, while the message gives line, base, channel. A first
        // number of 2 stands for port 0x220, as 4 does for 0x240 and 6 for 0x260.
        EXPECT_EQ(Run(), "\n\nDeze configuratie waarden worden gebruikt: \n\n"
                         "IRQ = 5    Base IO = $0220    DMA Channel = 1\n\n"
                         "Geluidskaart gevonden!\n\nDSP versie 3.2\n\n");
        EXPECT_EQ(SoundConfig.NoSoundCard, 0);
        EXPECT_NE(Runtime.exitProc, EarlierStep); // playback's exit step stays in the chain
    }
}

TEST_F(SoundConfigTest, DmaZeroMeansNoSoundAndTheCardIsNeverTouched) {
    Config("2 7 0");
    EXPECT_EQ(Run(), "\n\nGeen Geluid\n\n");
    EXPECT_EQ(SoundConfig.NoSoundCard, 1);
    // The record still equals a default one although the file named a port and a line, so neither
    // was stored.
    EXPECT_EQ(SoundConfig.SoundCard, SoundCardRecord{});
    EXPECT_EQ(Runtime.exitProc, EarlierStep);
}

TEST_F(SoundConfigTest, FailedDetectionReportsWaitsForAKeyAndTurnsSoundOff) {
    const std::string failure = "\n\nDeze configuratie waarden worden gebruikt: \n\n"
                                "IRQ = %d    Base IO = $%s    DMA Channel = %d\n\n"
                                "Fout bij detectie van de geluidskaart!\n\n"
                                "Start Setup.exe, geluid is nu uitgeschakeld.\n";
    struct Case {
        std::string config;
        int irq;
        const char* port;
        int dma;
    };
    // No card behind 0x240; a line above 15; a channel above 3.
    for (const Case& c : {Case{"4 5 1", 5, "0240", 1}, Case{"2 16 1", 16, "0220", 1}, Case{"2 5 4", 5, "0220", 4}}) {
        Boot(MachineSettings{});
        Runtime.exitProc = EarlierStep;
        SamplePlaybackStartup();
        Config(c.config);
        // The key is queued before Run, which does not return until one arrives. The clock check
        // below then shows that the wait lasted the full 50 ms of machine time.
        KbcArrive(MachineTimeNs() + 50 * NsPerMs, 0x1C);
        char expected[512];
        std::snprintf(expected, sizeof expected, failure.c_str(), c.irq, c.port, c.dma);
        EXPECT_EQ(Run(), expected) << c.config;
        EXPECT_EQ(SoundConfig.NoSoundCard, 1);
        EXPECT_EQ(Runtime.exitProc, EarlierStep);
        EXPECT_GE(MachineTimeNs(), 50 * NsPerMs) << "the key was awaited";
        EXPECT_EQ(SoundConfig.SoundCard.irqHooked, 0);
    }
}

// The missing file has to be tried first, since Config creates it for the second half.
TEST_F(SoundConfigTest, MissingFileOrMissingNumberStopsWithTheRunTimeError) {
    EXPECT_THROW(Run(), HaltSignal);
    EXPECT_EQ(Runtime.exitCode, 2);
    Config("2 5");
    EXPECT_THROW(Run(), HaltSignal);
    EXPECT_EQ(Runtime.exitCode, 106);
}

TEST_F(SoundConfigTest, DetectionFillsTheCardAndHooksItsLine) {
    ASSERT_TRUE(DetectSoundCard(5, 0x220, 1));
    // A reference, so the checks after UnhookSoundIrq see the changed record.
    const SoundCardRecord& c = SoundConfig.SoundCard;
    EXPECT_EQ(c.resetPort, 0x226);
    EXPECT_EQ(c.readPort, 0x22A);
    EXPECT_EQ(c.writePort, 0x22C);
    EXPECT_EQ(c.statusPort, 0x22E);
    EXPECT_EQ(c.picMaskPort, 0x21);
    EXPECT_EQ(c.picMaskBit, 0x20);
    EXPECT_EQ(c.vector, 0x0D);
    EXPECT_EQ(c.dmaChannel, 1);
    EXPECT_EQ(c.dmaMaskOn, 5);
    EXPECT_EQ(c.dmaMode, 0x49);
    EXPECT_EQ(c.irqHooked, 1);
    EXPECT_EQ(GetInterruptVector(0x0D), SoundInterruptHandler);
    EXPECT_EQ(Pic.chips[0].mask & 0x20, 0);
    EXPECT_EQ(DspVersionText(), "3.2");
    // Copied before unhooking, so the check does not depend on what the record holds afterwards.
    const InterruptHandler before = c.savedVector;
    UnhookSoundIrq();
    EXPECT_EQ(GetInterruptVector(0x0D), before);
    EXPECT_EQ(Pic.chips[0].mask & 0x20, 0x20); // the line stays masked
    EXPECT_EQ(c.irqHooked, 0);
}

TEST_F(SoundConfigTest, CardOnTheSecondControllersLine) {
    MachineSettings settings;
    settings.soundCard = SoundCardSettings{true, 0x260, 10, 1};
    Boot(settings);
    Config("6 10 1");
    const std::string out = Run();
    EXPECT_NE(out.find("IRQ = 10    Base IO = $0260    DMA Channel = 1\n"), std::string::npos);
    const SoundCardRecord& c = SoundConfig.SoundCard;
    EXPECT_EQ(c.resetPort, 0x266);
    EXPECT_EQ(c.picMaskPort, 0xA1);
    EXPECT_EQ(c.picMaskBit, 0x04);
    EXPECT_EQ(c.vector, 0x72);
    EXPECT_EQ(GetInterruptVector(0x72), SoundInterruptHandler);
}

// With every read giving zero, the ready bit that detection polls for never comes up.
uint8_t NeverReady(uint16_t) { return 0x00; }

TEST_F(SoundConfigTest, ACardThatNeverAnswersFailsDetectionInsteadOfHanging) {
    AttachPorts(0x220, 0x22F, NeverReady, nullptr);
    EXPECT_FALSE(DetectSoundCard(5, 0x220, 1));
    // Measured in machine time: detection has to give up by itself within two emulated seconds.
    EXPECT_LT(MachineTimeNs(), 2 * NsPerSecond);
    EXPECT_EQ(SoundConfig.SoundCard.irqHooked, 0);
}

TEST(HexWordTest, FourUpperCaseDigits) {
    const std::pair<uint16_t, const char*> cases[] = {{0x220, "0220"}, {0, "0000"}, {0xABCD, "ABCD"}, {0xFFFF, "FFFF"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(HexWord(value), text);
}

} // namespace
