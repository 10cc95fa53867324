/*
 * Checks the FM music driver against a virtual OPL chip and timer. Most tests call a driver
 * function and compare the register writes recorded by an observer, or the driver's own state,
 * with values worked out by hand. RecordedWrites keeps growing, so tests clear it just before the
 * call they measure. The timer tests cover how interrupt 8 is taken over, sped up for music,
 * passed on to the clock and given back on exit.
 */
#include <gtest/gtest.h>

#include "music/MusicFixture.h"
#include "platform/Bios.h"
#include "platform/Heap.h"
#include "platform/Memory.h"
#include "platform/Pit.h"
#include "platform/PortBus.h"
#include "platform/StartState.h"

namespace {

using FmDriverTest = MusicTest;

TEST_F(FmDriverTest, DetectsTheVirtualChipAndResetsIt) {
    EXPECT_TRUE(FmDriver.FmDetected);
    ResetMachine();
    ResetProgramState();
    Opl.writeObserver = RecordWrite;
    RecordedWrites.clear();
    // The observer is in place by now, so the detection writes are heard too. With 214 registers
    // from 0x20 to 0xF5 the total is 220, and register 0x43 is found at index 41.
    InitMusic();
    // The six detection writes, then 0x20..0xF5 in order.
    ASSERT_EQ(RecordedWrites.size(), 6u + (0xF5 - 0x20 + 1));
    for (unsigned reg = 0x20; reg <= 0xF5; ++reg) {
        const RegisterWrite w = RecordedWrites[6 + reg - 0x20];
        EXPECT_EQ(w.first, reg);
        EXPECT_EQ(w.second, reg >= 0x43 && reg <= 0x54 ? 0x3F : 0x00) << std::hex << reg;
    }
}

TEST_F(FmDriverTest, EachRegisterWriteWaitsByReadingTheStatusPort) {
    // Static because the port callbacks are lambdas without captures. It outlives the test, hence
    // the separate reset to zero.
    static int statusReads;
    statusReads = 0;
    AttachPorts(
        0x388, 0x388, [](uint16_t) -> uint8_t { return static_cast<uint8_t>(++statusReads); },
        [](uint16_t, uint8_t) {});
    WriteFmRegister(0xA0, 1);
    EXPECT_EQ(statusReads, 6 + 22);
    statusReads = 0;
    WriteFmTestRegister(0x04, 0x80);
    EXPECT_EQ(statusReads, 6 + 35);
}

TEST_F(FmDriverTest, NoChipMeansNoDetectionButTheTimerIsStillHooked) {
    ResetMachine();
    ResetProgramState();
    DetachPorts(0x388, 0x389);
    InitMusic();
    EXPECT_FALSE(FmDriver.FmDetected);
    EXPECT_TRUE(MusicTimer.TimerHooked);
    EXPECT_EQ(GetInterruptVector(8), MusicTimerInterrupt);
}

TEST_F(FmDriverTest, FadeInFromSilenceStepsByThreeAndAHalfAndEndsOnTheNineteenthTick) {
    Sequencer.MusicPlaying = true;
    SetMusicVolume(0);
    FadeMusic(63, 18);
    // Steps are in 1/256 of a volume unit and are subtracted, so rising 63 in 18 ticks is -3.5 *
    // 256 = -896. The volume shown drops the fraction: 3.5 reads as 3, then 7, then 10. Tick 18
    // reaches 63 exactly, and tick 19 goes past it and ends the fade.
    EXPECT_EQ(FmDriver.FadeStep, -896);
    std::vector<int> volumes;
    for (int tick = 1; tick <= 19; ++tick) {
        FadeTickStep();
        volumes.push_back(FmDriver.MusicVolume);
        EXPECT_EQ(FmDriver.FadeStep != 0, tick < 19) << tick;
    }
    EXPECT_EQ(volumes, (std::vector<int>{3, 7, 10, 14, 17, 21, 24, 28, 31, 35, 38, 42, 45, 49, 52, 56, 59, 63, 63}));
}

TEST_F(FmDriverTest, AFadeDownThatPassesItsTargetEndsOnThatTick) {
    Sequencer.MusicPlaying = true;
    FadeMusic(10, 3); // 64 to 10: 18 per tick
    for (int v : {46, 28, 10}) {
        FadeTickStep();
        EXPECT_EQ(FmDriver.MusicVolume, v);
    }
    EXPECT_NE(FmDriver.FadeStep, 0) << "landing on the target does not end the fade";
    // The next step would go below 10, so the volume is held at the target and the step cleared.
    FadeTickStep();
    EXPECT_EQ(FmDriver.MusicVolume, 10);
    EXPECT_EQ(FmDriver.FadeStep, 0);
}

TEST_F(FmDriverTest, FadesThatCannotStartStopTheMusic) {
    struct Case {
        const char* what;
        bool playing;
        uint8_t target, ticks;
    };
    for (const Case& c : {Case{"no ticks", true, 10, 0}, Case{"target is the volume", true, 64, 5},
                          Case{"target above 64", true, 65, 5}, Case{"nothing plays", false, 10, 5}}) {
        SCOPED_TRACE(c.what);
        // Each case needs its own Play, because the one before released the module.
        ASSERT_EQ(Play(TestModule{.patterns = {{}}}), MusicStatus::Playing);
        // Overrides only the playing flag. In the last case a module is still held, and the failed
        // fade must release it as well.
        Sequencer.MusicPlaying = c.playing;
        FadeMusic(c.target, c.ticks);
        EXPECT_FALSE(Sequencer.MusicPlaying);
        EXPECT_FALSE(Sequencer.ModuleHeld);
        EXPECT_EQ(FmDriver.FadeStep, 0);
        EXPECT_EQ(WritesTo(RecordedWrites, 0x54), std::vector<uint8_t>{0x3F}) << "the chip was reset";
    }
}

TEST_F(FmDriverTest, SetMusicVolumeRescalesEveryCarrierOrIgnoresValuesAbove64) {
    // Levels run from 60 on channel 0 to 52 on channel 8, so a write sent to the wrong channel
    // shows. The register holds attenuation, 63 minus the level at full volume: 3 for channel 0,
    // 11 for channel 8.
    for (uint8_t c = 0; c < FmChannels; ++c) SetChannelLevel(c, static_cast<uint8_t>(60 - c));
    Sequencer.MusicPlaying = true;
    FadeMusic(20, 10);
    RecordedWrites.clear();
    SetMusicVolume(65);
    EXPECT_TRUE(RecordedWrites.empty());
    EXPECT_NE(FmDriver.FadeStep, 0) << "the fade goes on";

    SetMusicVolume(64);
    EXPECT_EQ(FmDriver.FadeStep, 0);
    ASSERT_EQ(RecordedWrites.size(), 9u);
    for (int i = 0; i < 9; ++i) { // channels 8 down to 0
        const uint8_t c = static_cast<uint8_t>(8 - i);
        EXPECT_EQ(RecordedWrites[i], (RegisterWrite(OperatorRegisterBase[c] + 0x23, 63 - (60 - c))));
    }
    RecordedWrites.clear();
    SetMusicVolume(0);
    ASSERT_EQ(RecordedWrites.size(), 9u);
    for (const auto& [reg, value] : RecordedWrites) EXPECT_EQ(value, 63) << std::hex << int{reg};
    SetMusicVolume(64);
    EXPECT_EQ(FmDriver.PresentLevels[0], 60) << "scaling to 0 and back loses nothing";
}

TEST_F(FmDriverTest, ChannelLevelScalesByTheVolumeAndKeepsTheKeyScaleBits) {
    struct Case {
        uint8_t volume, level, written;
    };
    // The level is capped at 63, scaled by volume / 64 and subtracted from 63. Level 40 at volume
    // 32 becomes 20 and is written as 43; level 100 counts as 63 and gives 0. Bit 0x80 comes from
    // the shadow and must survive.
    for (const Case& c : {Case{64, 63, 0x80}, Case{64, 0, 0xBF}, Case{64, 100, 0x80}, Case{32, 40, 0x80 | 43}}) {
        SetMusicVolume(c.volume);
        FmDriver.Shadows[4].carrierLevel = 0x80;
        RecordedWrites.clear();
        SetChannelLevel(4, c.level);
        EXPECT_EQ(RecordedWrites, (RegisterWrites{{0x4C, c.written}})) << int{c.volume} << " " << int{c.level};
    }
}

TEST_F(FmDriverTest, PitchConversions) {
    FmDriver.Shadows[2].keyBlock = 0x20;
    // An octave has 344 steps, held as frequency numbers 342 to 685. Pitch 344 is therefore block
    // 1 with number 342, and 343 is the last step of block 0, number 685. The key-on bit 0x20 in
    // the shadow is kept, so a sounding note is not cut off.
    WriteChannelPitch(2, 344);
    EXPECT_EQ(RecordedWrites, (RegisterWrites{{0xB2, 0x20 | (1 << 2) | 1}, {0xA2, 342 & 0xFF}}));
    RecordedWrites.clear();
    WriteChannelPitch(2, 343);
    EXPECT_EQ(RecordedWrites, (RegisterWrites{{0xB2, 0x20 | 2}, {0xA2, 685 & 0xFF}}));

    KeyOn(5, 12, 3);
    // Block 4 with number 342 reads back as 4 * 344 = 1376, and writing that pitch gives the same
    // registers again.
    EXPECT_EQ(ReadChannelPitch(5), 1376);
    RecordedWrites.clear();
    WriteChannelPitch(5, 1376);
    EXPECT_EQ(RecordedWrites, (RegisterWrites{{0xB5, 0x20 | (4 << 2) | 1}, {0xA5, 342 & 0xFF}}));
    KeyOff(5);
    EXPECT_EQ(FmDriver.Shadows[5].keyBlock, (4 << 2) | 1);
}

uint16_t PassedOn = 0;
void CountPassedOn() { ++PassedOn; }

TEST_F(FmDriverTest, EighteenOfTheFirstFiftyFastInterruptsReachTheClock) {
    SelectMusicRate(true);
    EXPECT_EQ(MusicTimer.TimerDivisor, 23861);
    EXPECT_EQ(Pit.divisor, 23861u);
    // Puts a counter in place of the old handler, so each interrupt passed on can be seen.
    MusicTimer.SavedTimerVector = CountPassedOn;
    PassedOn = 0;
    std::vector<int> passed;
    for (int i = 1; i <= 50; ++i) {
        const uint16_t before = PassedOn;
        CallInterruptHandler(MusicTimerInterrupt);
        if (PassedOn != before) passed.push_back(i);
    }
    // The pattern is that of adding 23861 each time and passing on when the sum goes over 65536.
    // The third interrupt reaches 71583 and leaves 6047, which is why the gap is sometimes two
    // interrupts instead of three.
    EXPECT_EQ(passed, (std::vector<int>{3, 6, 9, 11, 14, 17, 20, 22, 25, 28, 31, 33, 36, 39, 42, 44, 47, 50}));
}

TEST_F(FmDriverTest, TheClockKeepsItsPaceAtTheFastRate) {
    SetInterruptVector(8, MusicTimerInterrupt);
    SelectMusicRate(true);
    const uint32_t before = PeekDword(BiosTickCount);
    Delay(10'000);
    // The BIOS clock ticks about 18.2 times a second, so ten seconds are 182 ticks whatever the
    // music rate.
    EXPECT_NEAR(static_cast<int>(PeekDword(BiosTickCount) - before), 182, 1);
    SelectMusicRate(false);
    EXPECT_EQ(Pit.divisor, 0x10000u);
}

TEST_F(FmDriverTest, InitOnceAndTheExitStepPutsEverythingBack) {
    const ExitStep before = MusicTimer.SavedExitStep;
    SetInterruptVector(8, MusicTimerInterrupt);
    RecordedWrites.clear();
    InitMusic();
    EXPECT_TRUE(RecordedWrites.empty());
    EXPECT_EQ(Runtime.exitProc, MusicExitStep);
    ASSERT_EQ(Play(TestModule{.patterns = {{}}}), MusicStatus::Playing);
    EXPECT_TRUE(MusicTimer.FastTimer);
    // Measured while the module is held, so the free memory has to grow once the exit step
    // releases it.
    const uint32_t freeBefore = MemAvail();
    MusicExitStep();
    EXPECT_EQ(Runtime.exitProc, before);
    EXPECT_FALSE(MusicTimer.TimerHooked);
    EXPECT_EQ(GetInterruptVector(8), BiosTimerHandler);
    EXPECT_EQ(Pit.divisor, 0x10000u);
    EXPECT_FALSE(Sequencer.MusicPlaying);
    EXPECT_GT(MemAvail(), freeBefore) << "the module was released";
}

} // namespace
