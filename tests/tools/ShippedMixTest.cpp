// The shipped songs and effects as the game's mix has them: audible beside each other, none
// clipped, the songs within 6 dB of the effects and without shrill partials.
#include <gtest/gtest.h>

#include "music/Music.h"
#include "platform/Mixer.h"
#include "sound/SampleFiles.h"
#include "sound/SampleRig.h"
#include "tools/sounds/Analysis.h"

namespace {

// Plays the nine effects and then the five songs through the booted machine, one at a time, and
// measures what the mixer put out. Capture records one sound to a WAV file in the test folder,
// reads it back and returns its levels. The effects come first because their mean loudness is the
// mark the songs are held against.
const std::filesystem::path Data = PIBBETS_DATA_DIR;

class ShippedMix : public SampleRig {
  protected:
    void SetUp() override { Start(Settings(AudioFilter::Card)); }
    static MachineSettings Settings(AudioFilter filter) {
        MachineSettings settings;
        settings.dataDir = Data;
        settings.audioFilter = filter;
        return settings;
    }
    // Captures what the machine sounds while `play` runs for `seconds` of machine time.
    LevelFigures Capture(const std::string& name, double seconds) {
        const auto wav = folder / (name + ".wav");
        EXPECT_TRUE(MixerStartCapture(wav.string()));
        if (name.ends_with(".mus")) {
            EXPECT_EQ(PlayMusicFile(name, 0, 0), MusicStatus::Playing) << name;
            AdvanceTo(MachineTimeNs() + static_cast<int64_t>(seconds * NsPerSecond), true);
            StopMusic();
        } else {
            SoundSample sample;
            LoadSample(name, sample);
            PlaySample(sample);
            PlayOut();
            FreeSample(sample);
        }
        MixerFinishCapture(MachineTimeNs());
        double rateHz = 0;
        std::vector<double> samples = ReadWav(wav.string(), rateHz);
        highBandDb = HighBandDb(samples, rateHz, 10'000);
        return MeasureLevels(samples, rateHz);
    }
    double highBandDb = 0; // of the last capture: its power above 10 kHz against the whole
};

TEST_F(ShippedMix, SongsSitWithinSixDecibelsOfTheEffects) {
    double effectsDb = 0;
    const std::vector<const char*> effects = {"Splat1.gld",  "Splash4.gld", "Yahoo.gld", "Land1.gld", "Boom.gld",
                                              "Bridge1.gld", "auw.gld",     "Space.gld", "Tick.gld"};
    for (const char* effect : effects) {
        LevelFigures f = Capture(effect, 0);
        EXPECT_EQ(f.clippedSamples, 0u) << effect;
        effectsDb += f.activeRmsDb / static_cast<double>(effects.size());
    }
    InitMusic();
    for (int n = 1; n <= 5; ++n) {
        const std::string name = "Music" + std::to_string(n) + ".mus";
        LevelFigures f = Capture(name, 16);
        EXPECT_EQ(f.clippedSamples, 0u) << name;
        EXPECT_LT(f.peakDb, -3.0) << name;
        EXPECT_NEAR(f.activeRmsDb, effectsDb, 6.0) << name;
    }
}

// Without the card's filter, which would take the edge off them anyway. One song a test, so
// that they run side by side.
class ShippedSongSpectrum : public ShippedMix, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedSongSpectrum, KeepsWhatLiesAbove10kHzMoreThan25DecibelsBelowTheWhole) {
    Start(Settings(AudioFilter::Off));
    InitMusic();
    const std::string name = "Music" + std::to_string(GetParam()) + ".mus";
    Capture(name, 20);
    EXPECT_LT(highBandDb, -25.0) << name;
}

INSTANTIATE_TEST_SUITE_P(EverySong, ShippedSongSpectrum, ::testing::Range(1, 6));

} // namespace
