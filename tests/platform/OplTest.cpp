/*
 * Checks the emulated FM chip from two sides: its timers, driven through the ports and read back
 * in the status byte as machine time passes, and its sound, driven by timed writes straight to
 * OplSynth. The sound tests detach the synthesizer from the mixer and call Render themselves,
 * since samples have to be taken in order by one reader. Reset takes the chip back to sample 0,
 * which lets a test render the same writes twice and compare.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Fixture.h"
#include "platform/Opl.h"
#include "platform/OplSynth.h"
#include "platform/PortBus.h"

namespace {

using OplTest = MachineTest;

// Returns the machine time of the data write.
int64_t WriteRegister(uint8_t reg, uint8_t value) {
    PortOut(OplIndexPort, reg);
    // Read after the index write, so that time spent there is not counted into a timer's period.
    const int64_t atNs = MachineTimeNs();
    PortOut(OplDataPort, value);
    return atNs;
}

uint8_t StatusAfter(int64_t ns) {
    AdvanceBy(ns);
    return OplStatus();
}

TEST_F(OplTest, TimerFlagsFollowMachineTime) {
    struct Case {
        const char* what;
        uint8_t presetRegister, preset, control;
        int64_t beforeNs, atNs; // not yet overflowed at `before`, overflowed by `at`
        uint8_t status;
    };
    // A timer counts up from its preset and overflows past 0xFF, so 0xF0 takes 16 units of 80 us,
    // 1280 us. In the control byte bits 0 and 1 start timers 1 and 2, and bits 6 and 5 mask them.
    // An overflow adds 0x80 and the timer's own 0x40 or 0x20 to the idle status 0x06.
    const Case cases[] = {
        {"timer 1, one 80 us unit", 0x02, 0xFF, 0x21, 79'000, 80'000, 0xC6},
        {"timer 1, 16 units", 0x02, 0xF0, 0x01, 1'279'000, 1'280'000, 0xC6},
        {"timer 2, two 320 us units", 0x03, 0xFE, 0x42, 639'000, 640'000, 0xA6},
        {"both started, timer 2 masked", 0x02, 0xFF, 0x23, 79'000, 80'000, 0xC6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetMachine();
        // Masks both timers and then clears the flags, so that the case starts from the idle
        // status.
        WriteRegister(0x04, 0x60);
        WriteRegister(0x04, 0x80);
        EXPECT_EQ(OplStatus(), 0x06);
        WriteRegister(c.presetRegister, c.preset);
        const int64_t startNs = WriteRegister(0x04, c.control);
        AdvanceTo(startNs + c.beforeNs);
        EXPECT_EQ(OplStatus(), 0x06);
        AdvanceTo(startNs + c.atNs);
        EXPECT_EQ(OplStatus(), c.status);
        EXPECT_EQ(StatusAfter(10 * NsPerMs), c.status) << "a flag stays until it is reset";
        WriteRegister(0x04, 0x80);
        EXPECT_EQ(OplStatus(), 0x06);
    }
}

TEST_F(OplTest, MaskingClearsAndHoldsOffTheFlagAndStoppingKeepsIt) {
    WriteRegister(0x02, 0xFF);
    WriteRegister(0x04, 0x41); // running but masked
    EXPECT_EQ(StatusAfter(NsPerMs), 0x06);
    WriteRegister(0x04, 0x01); // unmasked: overflows before now do not count
    EXPECT_EQ(OplStatus(), 0x06);
    // A stretch of one whole 80 us period holds an overflow wherever the timer stands in it.
    EXPECT_EQ(StatusAfter(80'000), 0xC6);
    WriteRegister(0x04, 0x00); // stopped: the flag stays
    EXPECT_EQ(StatusAfter(NsPerMs), 0xC6);
    WriteRegister(0x04, 0x40); // masking clears it
    EXPECT_EQ(OplStatus(), 0x06);
}

TEST_F(OplTest, NewPresetTakesEffectAtTheNextOverflow) {
    WriteRegister(0x03, 0xF6); // 10 x 320 us
    const int64_t startNs = WriteRegister(0x04, 0x02);
    AdvanceTo(startNs + 1'000'000);
    WriteRegister(0x03, 0x00); // 256 units from the next overflow on
    // A write with bit 7 set clears the flags and leaves the timers running, although its start
    // bits are zero.
    WriteRegister(0x04, 0x80);
    AdvanceTo(startNs + 3'199'000);
    EXPECT_EQ(OplStatus(), 0x06);
    AdvanceTo(startNs + 3'200'000);
    EXPECT_EQ(OplStatus(), 0xA6);
    WriteRegister(0x04, 0x80);
    // 256 units of 320 us are 81.92 ms, and this stops 1 us before that.
    AdvanceTo(startNs + 3'200'000 + 256 * 320'000 - 1'000);
    EXPECT_EQ(OplStatus(), 0x06);
    EXPECT_EQ(StatusAfter(1'000), 0xA6);
}

TEST_F(OplTest, AMissingChipReadsAllOnes) {
    DetachPorts(OplIndexPort, OplDataPort);
    WriteRegister(0x04, 0x80);
    EXPECT_EQ(PortIn(OplIndexPort), 0xFF);
}

// A channel 0 sine at full level with the fastest attack, keyed on at machine time keyNs.
void KeyOnTone(int64_t keyNs) {
    // The first operator is turned down to 0x3F and the two are added, so the second is heard as a
    // plain sine. All this is set at time 0 and only the key waits for keyNs: 0x32 holds key on
    // (0x20), block 4 and the top bits of pitch 0x241, about 438 Hz.
    const std::pair<uint8_t, uint8_t> tone[] = {{0x20, 0x01}, {0x23, 0x01}, {0x40, 0x3F}, {0x43, 0x00}, {0x60, 0xF0},
                                                {0x63, 0xF0}, {0x80, 0x00}, {0x83, 0x00}, {0xC0, 0x01}, {0xA0, 0x41}};
    for (const auto& [reg, value] : tone) OplSynth.Write(0, reg, value);
    OplSynth.Write(keyNs, 0xB0, 0x32);
}

// Positions start at 0, so the chip has to be fresh or reset. The last piece is cut to fit: 4000
// in steps of 37 ends with 4 samples.
std::vector<int16_t> RenderInPieces(int total, int piece) {
    std::vector<int16_t> out(static_cast<size_t>(total));
    for (int first = 0; first < total; first += piece)
        OplSynth.Render(first, std::min(piece, total - first), out.data() + first);
    return out;
}

TEST_F(OplTest, AWriteSoundsFromItsOwnSamplePosition) {
    DetachAudioSource(&OplSynth); // the test renders in the mixer's place
    const int64_t keyNs = 10 * NsPerMs + 123'456;
    // 10.12 ms at 49,716 Hz is near sample 503; every sample before the key has to be zero.
    const int64_t keyIndex = OplSynthesizer::SampleIndexAt(keyNs);
    KeyOnTone(keyNs);
    const std::vector<int16_t> whole = RenderInPieces(4000, 4000);
    for (int64_t i = 0; i < keyIndex; ++i) ASSERT_EQ(whole[static_cast<size_t>(i)], 0) << i;
    int loudest = 0;
    for (size_t i = static_cast<size_t>(keyIndex); i < whole.size(); ++i)
        loudest = std::max(loudest, std::abs(int{whole[i]}));
    EXPECT_GT(loudest, 1000);

    OplSynth.Reset();
    KeyOnTone(keyNs);
    EXPECT_EQ(RenderInPieces(4000, 37), whole) << "how the mixer slices its requests changes nothing";
}

TEST_F(OplTest, ASilentChipWakesAtItsNextWrite) {
    DetachAudioSource(&OplSynth);
    KeyOnTone(0);
    OplSynth.Write(0, 0x80, 0x0F); // fastest release on both operators
    OplSynth.Write(0, 0x83, 0x0F);
    OplSynth.Write(20 * NsPerMs, 0xB0, 0x12); // key off
    // Near sample 24,858, inside the 30,000 rendered and long after the key off near sample 994.
    const int64_t againNs = 500 * NsPerMs + 7'777;
    OplSynth.Write(againNs, 0xB0, 0x32);
    const std::vector<int16_t> out = RenderInPieces(30'000, 512);
    const auto again = static_cast<size_t>(OplSynthesizer::SampleIndexAt(againNs));
    EXPECT_NE(out[100], 0);
    for (size_t i = 10'000; i < again; ++i) ASSERT_LE(std::abs(out[i]), 18) << i;
    // Stricter than the loop above: the 5000 samples before the new key have to be exactly zero,
    // not just quiet.
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<long>(again) - 5000, out.begin() + static_cast<long>(again),
                            [](int16_t v) { return v == 0; }))
        << "the released chip rests";
    size_t firstSound = again;
    while (firstSound < out.size() && std::abs(out[firstSound]) <= 18) ++firstSound;
    EXPECT_LT(firstSound - again, 10u) << "the key on sounds from its own sample";

    OplSynth.Reset();
    KeyOnTone(0);
    OplSynth.Write(0, 0x80, 0x0F);
    OplSynth.Write(0, 0x83, 0x0F);
    OplSynth.Write(20 * NsPerMs, 0xB0, 0x12);
    OplSynth.Write(againNs, 0xB0, 0x32);
    EXPECT_EQ(RenderInPieces(30'000, 1), out) << "resting a sample at a time or a block at a time sounds the same";
}

TEST_F(OplTest, WaveformsNeedTheSelectBit) {
    DetachAudioSource(&OplSynth);
    // KeyOnTone writes neither register 0x01 nor 0xE3, so the values set here still hold when the
    // tone starts.
    const auto renderWith = [](uint8_t testRegister) {
        OplSynth.Reset();
        OplSynth.Write(0, 0x01, testRegister);
        OplSynth.Write(0, 0xE3, 0x01); // half sine on the carrier
        KeyOnTone(0);
        return RenderInPieces(2000, 2000);
    };
    const auto plainSine = [] {
        OplSynth.Reset();
        KeyOnTone(0);
        return RenderInPieces(2000, 2000);
    }();
    // Without bit 0x20 in register 0x01 the waveform choice is ignored and the full sine remains.
    EXPECT_EQ(renderWith(0x00), plainSine);
    EXPECT_NE(renderWith(0x20), plainSine);
}

} // namespace
