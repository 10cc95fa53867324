/*
 * Plays one sample made of many block kinds, captures the mixer's output to a WAV file and
 * compares it with the expected levels. Runs turns the captured frames into plateaus of equal
 * value, so the test can check the levels in order and then a few of their lengths. The capture
 * has to start before PlaySample and finish after the playback has ended, so that silence frames
 * both ends.
 */
#include "platform/Mixer.h"
#include "sound/SampleRig.h"

namespace {

constexpr uint8_t SixFrames = 131; // 125 us a sample: exactly six frames of the mix

struct Plateau {
    int16_t value;
    size_t frames;
};

// The capture as runs of equal frames; the odd frames where one transfer hands over to the
// next are left out.
std::vector<Plateau> Runs(const std::vector<uint8_t>& wav) {
    std::vector<Plateau> runs;
    std::vector<Plateau> raw;
    // Skips the 44-byte header; each frame is one 16-bit value, low byte first.
    for (size_t i = 44; i + 1 < wav.size(); i += 2) {
        const auto v = static_cast<int16_t>(wav[i] | (wav[i + 1] << 8));
        if (raw.empty() || raw.back().value != v) raw.push_back({v, 0});
        ++raw.back().frames;
    }
    for (const Plateau& r : raw) {
        if (r.frames < 4) continue;
        // Dropping a short run can leave two equal neighbours, which are joined: 6 frames, 1 odd
        // one and 6 more become one run of 12.
        if (!runs.empty() && runs.back().value == r.value) runs.back().frames += r.frames;
        else runs.push_back(r);
    }
    return runs;
}

// Maps an unsigned 8-bit sample to the 16-bit mix: 128 is 0, and 0xA0 is 32 * 256 = 8192.
int16_t Level(int level) { return static_cast<int16_t>((level - 128) * 256); }

// Without the card's filter, so the capture holds each level the DSP put out.
class SampleCaptureTest : public SampleRig {
  protected:
    void SetUp() override {
        MachineSettings settings;
        settings.audioFilter = AudioFilter::Off;
        Start(settings);
    }
};

TEST_F(SampleCaptureTest, CaptureOfEveryKindOfBlockHasTheExpectedWaveform) {
    // The packed blocks carry no reference byte; the level runs on from block to block, from 0x81
    // to 0x84, then 0x85 and 0x86, then 0x8A and 0x8E.
    const std::vector<uint8_t> file = Join({
        std::vector<uint8_t>(26, 0),
        SoundBlock(SixFrames, 0, {0xA0, 0x60, 0xC0, 0x40}),
        Block(3, 3),
        {99, 0, SixFrames}, // 100 samples of silence
        Block(6, 2),
        {1, 0}, // played twice
        SoundBlock(SixFrames, 0, {0xB0, 0x50}),
        Block(7, 0),
        SoundBlock(SixFrames, 1, {0x11, 0x11}), // 4 bits: +1 +1 +1 +1
        SoundBlock(SixFrames, 2, {0x24}),       // 2.6 bits: +1 +1 +0
        SoundBlock(SixFrames, 3, {0x44}),       // 2 bits: +4 (step up) +0 (down) +4 +0
        {0},
    });
    WriteBytes(folder / "data" / "Test.gld", file);
    SoundSample sample;
    LoadSample("Test.gld", sample);
    const auto wav = folder / "capture.wav";
    ASSERT_TRUE(MixerStartCapture(wav.string()));
    PlaySample(sample);
    PlayOut();
    ASSERT_EQ(SamplePlayback.SamplePlaying, 0);
    // Adds about 240 frames at rest, so the closing 0 is long enough for Runs to keep.
    AdvanceBy(5 * NsPerMs);
    MixerFinishCapture(MachineTimeNs());

    const std::vector<Plateau> runs = Runs(ReadBytes(wav));
    std::vector<int16_t> values;
    for (const Plateau& r : runs) values.push_back(r.value);
    const std::vector<int16_t> expected{0,
                                        Level(0xA0),
                                        Level(0x60),
                                        Level(0xC0),
                                        Level(0x40),
                                        0,
                                        Level(0xB0),
                                        Level(0x50),
                                        Level(0xB0),
                                        Level(0x50),
                                        Level(0x81),
                                        Level(0x82),
                                        Level(0x83),
                                        Level(0x84),
                                        Level(0x85),
                                        Level(0x86),
                                        Level(0x8A),
                                        Level(0x8E),
                                        0};
    ASSERT_EQ(values, expected);
    EXPECT_NEAR(static_cast<double>(runs[5].frames), 600, 8) << "the silence lasts 100 samples";
    for (const size_t i : {1, 2, 3, 6, 10}) EXPECT_NEAR(static_cast<double>(runs[i].frames), 6, 1) << i;
    // The third 2.6-bit step is +0, so 0x86 is held for two samples of six frames.
    EXPECT_NEAR(static_cast<double>(runs[15].frames), 12, 1) << "two equal samples";
}

} // namespace
