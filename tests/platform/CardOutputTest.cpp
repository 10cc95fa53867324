// The mix through the card's output stage, fed known signals: what lands above the DSP's
// Nyquist frequency, the passband against the analog filters, and a click.
#include <cmath>
#include <numbers>

#include "Fixture.h"
#include "platform/Mixer.h"
#include "platform/OplSynth.h"
#include "tools/sounds/Analysis.h"

namespace {

constexpr double Amplitude = 16'000;

class SineSource : public AudioSource {
  public:
    explicit SineSource(double hz) : hz(hz) {}
    uint32_t RateHz() const override { return OplRateHz; }
    void Render(int64_t first, int count, int16_t* out) override {
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<int16_t>(std::lround(
                Amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(first + i) / OplRateHz)));
    }
    double hz;
};

std::vector<int16_t> Sine(double hz, double rateHz, double seconds) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * rateHz));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(
            std::lround(Amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rateHz)));
    return samples;
}

double Db(double power) { return 10 * std::log10(std::max(power, 1e-30)); }

double PeakBin(const Spectrum& s, double fromHz, double toHz) {
    double peak = 0;
    for (size_t i = 0; i < s.power.size(); ++i) {
        const double hz = static_cast<double>(i) * s.binHz;
        if (hz >= fromHz && hz < toHz) peak = std::max(peak, s.power[i]);
    }
    return peak;
}

double Rms(const std::vector<double>& v) {
    double sum = 0;
    for (const double x : v) sum += x * x;
    return std::sqrt(sum / static_cast<double>(v.size()));
}

// The mixer with the test's channels only, captured from machine time 0.
class CardOutputTest : public MachineTest {
  protected:
    void Start(AudioFilter filter) {
        MachineSettings settings;
        settings.audioFilter = filter;
        Boot(settings);
        DetachAudioSource(&OplSynth);
        ASSERT_TRUE(MixerStartCapture((folder / "a.wav").string()));
    }
    // The capture up to untilNs, in -1..1, from fromS on.
    std::vector<double> Finish(int64_t untilNs, double fromS = 0) {
        AdvanceTo(untilNs);
        MixerFinishCapture(MachineTimeNs());
        double rateHz = 0;
        std::vector<double> all = ReadWav((folder / "a.wav").string(), rateHz);
        return std::vector<double>(all.begin() + static_cast<long>(fromS * rateHz), all.end());
    }
    // One second of a DSP tone; the steady middle of the capture.
    std::vector<double> DspTone(AudioFilter filter, int64_t periodNs, double hz) {
        Start(filter);
        PcmSegment s;
        s.startNs = 3 * NsPerMs + 217; // not on a frame
        s.periodNs = periodNs;
        s.samples = Sine(hz, 1e9 / static_cast<double>(periodNs), 1.0);
        MixerPlayPcm(s);
        std::vector<double> steady = Finish(NsPerSecond, 0.1);
        steady.resize(static_cast<size_t>(0.8 * MixerRateHz));
        return steady;
    }
};

TEST_F(CardOutputTest, ImagesOfAToneNearHalfTheRateLieFortyDecibelsBelowItOnlyWithTheFilter) {
    struct Case {
        int64_t periodNs; // the DSP's time constants 166 and 211
        double toneHz;
    };
    for (const Case c : {Case{90'000, 4'650}, Case{45'000, 9'300}}) {
        const double nyquistHz = 1e9 / static_cast<double>(c.periodNs) / 2;
        double belowDb[2];
        for (const AudioFilter filter : {AudioFilter::Card, AudioFilter::Off}) {
            const Spectrum s = PowerSpectrum(DspTone(filter, c.periodNs, c.toneHz), MixerRateHz, 16384);
            belowDb[filter == AudioFilter::Card ? 0 : 1] =
                Db(PeakBin(s, c.toneHz - 20, c.toneHz + 20)) - Db(PeakBin(s, nyquistHz, MixerRateHz / 2.0));
        }
        EXPECT_GE(belowDb[0], 40.0) << c.toneHz;
        EXPECT_LT(belowDb[1], 20.0) << c.toneHz << ": the held samples' images are there without the filter";
    }
}

// A second-order Butterworth low-pass at 3.2 kHz, and nothing else below the corner.
TEST_F(CardOutputTest, DspPassbandFollowsTheCardsLowPassUpToItsCorner) {
    for (const int64_t periodNs : {90'000, 45'000}) {
        for (const double hz : {100.0, 1'000.0, 2'000.0, 2'800.0, 3'200.0}) {
            const double gainDb = 20 * std::log10(Rms(DspTone(AudioFilter::Card, periodNs, hz)) * 32768 /
                                                  (Amplitude / std::numbers::sqrt2));
            const double analogDb = -10 * std::log10(1 + std::pow(hz / DspCornerHz, 4));
            EXPECT_NEAR(gainDb, analogDb, 0.5) << hz << " Hz at " << periodNs << " ns";
        }
    }
}

// The FM chip's stage against the same sound without it: a first-order low-pass at 8 kHz.
TEST_F(CardOutputTest, FmStageIsAFirstOrderLowPassAtItsCorner) {
    for (const double hz : {500.0, 4'000.0, 8'000.0, 16'000.0}) {
        double rms[2];
        for (const AudioFilter filter : {AudioFilter::Card, AudioFilter::Off}) {
            Start(filter);
            SineSource source(hz);
            AttachAudioSource(&source);
            std::vector<double> steady = Finish(NsPerSecond / 2, 0.1);
            DetachAudioSource(&source);
            rms[filter == AudioFilter::Card ? 0 : 1] = Rms(steady);
        }
        const double analogDb = -10 * std::log10(1 + (hz / FmCornerHz) * (hz / FmCornerHz));
        const double gainDb = 20 * std::log10(rms[0] / rms[1]);
        // Above the corner the bilinear image falls faster than the analog filter, to nothing
        // at the mix's Nyquist frequency.
        if (hz <= FmCornerHz) EXPECT_NEAR(gainDb, analogDb, 0.3) << hz;
        else EXPECT_LT(gainDb, analogDb) << hz;
    }
}

// One sample of a DSP transfer: nothing before it sounds, nothing of it above the rate's half
// comes within 40 dB of its level below 1 kHz, and the mixer lets the segment go afterwards.
TEST_F(CardOutputTest, AClickRingsOnlyBelowHalfTheRateAndNeverBeforeItStarts) {
    constexpr int64_t PeriodNs = 90'000;
    constexpr int64_t StartNs = 10 * NsPerMs + 1'234;
    double belowDb[2];
    for (const AudioFilter filter : {AudioFilter::Card, AudioFilter::Off}) {
        Start(filter);
        PcmSegment s;
        s.startNs = StartNs;
        s.periodNs = PeriodNs;
        s.samples = std::vector<int16_t>(40, 0);
        s.samples[3] = 24'000;
        MixerPlayPcm(s);
        const std::vector<double> frames = Finish(100 * NsPerMs);
        EXPECT_TRUE(Mixer.pcm.empty());
        const auto clickFrame = static_cast<size_t>((StartNs + 3 * PeriodNs) * MixerRateHz / NsPerSecond);
        for (size_t k = 0; k < clickFrame; ++k) ASSERT_EQ(frames[k], 0) << k;
        const Spectrum spectrum = PowerSpectrum(frames, MixerRateHz, 8192);
        belowDb[filter == AudioFilter::Card ? 0 : 1] =
            Db(PeakBin(spectrum, 0, 1'000)) - Db(PeakBin(spectrum, 1e9 / PeriodNs / 2, MixerRateHz / 2.0));
    }
    EXPECT_GE(belowDb[0], 40.0);
    EXPECT_LT(belowDb[1], 20.0);
}

} // namespace
