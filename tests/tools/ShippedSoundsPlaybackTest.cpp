// Every shipped sound loaded by the game's loader and played by its playback on the card, as
// the capture hears it without the card's filter: the same length and loudness as the
// synthesiser meant.
#include <gtest/gtest.h>

#include "platform/Heap.h"
#include "platform/Mixer.h"
#include "sound/SampleFiles.h"
#include "sound/SampleRig.h"
#include "tools/sounds/Analysis.h"
#include "tools/sounds/Play.h"
#include "tools/sounds/Voc.h"

namespace {

// Compares two renderings of each shipped sound: PlayBlocks decodes the file's blocks directly,
// while Capture loads the file with LoadSample, plays it on the machine and measures the recorded
// WAV. Lengths must agree within 10 ms and levels within 1 dB. Each sample is freed before the
// next is loaded, so the free heap must return to its starting figure.
const std::filesystem::path Data = PIBBETS_DATA_DIR;

class ShippedSoundsPlayback : public SampleRig {
  protected:
    void SetUp() override {
        MachineSettings settings;
        settings.dataDir = Data;
        settings.audioFilter = AudioFilter::Off;
        Start(settings);
    }
    // A sound that repeats without end is heard for as long as its preview lasts.
    LevelFigures Capture(const std::string& file, bool endless, double previewS) {
        SoundSample sample;
        LoadSample(file, sample);
        EXPECT_EQ(sample.length, std::filesystem::file_size(Data / file) - voc::HeaderBytes) << file;
        const auto wav = folder / (file + ".wav");
        EXPECT_TRUE(MixerStartCapture(wav.string()));
        PlaySample(sample);
        PlayOut(endless ? int64_t(previewS * 1000) : 30'000);
        EXPECT_EQ(SamplePlayback.SamplePlaying, endless ? 1 : 0) << file;
        StopSample();
        MixerFinishCapture(MachineTimeNs());
        FreeSample(sample);
        double rateHz = 0;
        std::vector<double> samples = ReadWav(wav.string(), rateHz);
        return MeasureLevels(samples, rateHz);
    }
};

TEST_F(ShippedSoundsPlayback, EachPlaysAsLongAndAsLoudAsItsPreview) {
    const uint32_t heapFree = MemAvail();
    for (const char* file : {"Splat1.gld", "Splash4.gld", "Yahoo.gld", "Land1.gld", "Boom.gld", "Bridge1.gld",
                             "auw.gld", "Space.gld", "Tick.gld", "Rozu.gld", "Intro.gld"}) {
        std::vector<uint8_t> bytes = ReadBytes(Data / file);
        PlayedSound preview = PlayBlocks(std::span<const uint8_t>(bytes).subspan(voc::HeaderBytes));
        LevelFigures meant = MeasureLevels(FromUnsigned8(preview.samples), preview.rateHz);
        const bool endless = std::string(file) == "Intro.gld";
        LevelFigures heard = Capture(file, endless, meant.seconds);
        EXPECT_NEAR(heard.seconds, meant.seconds, 0.01) << file;
        EXPECT_NEAR(heard.loudestWindowDb, meant.loudestWindowDb, 1.0) << file;
        EXPECT_NEAR(heard.peakDb, meant.peakDb, 1.0) << file;
        EXPECT_EQ(heard.clippedSamples, 0u) << file;
        EXPECT_EQ(MemAvail(), heapFree) << file << " was not released whole";
    }
}

} // namespace
