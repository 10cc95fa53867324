// Machine seconds mixed per wall second: the DSP playing 11 kHz transfers back to back and
// one source at the FM chip's rate, over 10 minutes of machine time, with the card's output
// stage and without it. Both capture to a file, as --capture-audio does (with nobody
// listening the mixer would skip its work).
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/Machine.h"
#include "platform/Mixer.h"
#include "platform/OplSynth.h"

namespace {

class Tone : public AudioSource {
  public:
    uint32_t RateHz() const override { return 49'716; }
    void Render(int64_t first, int count, int16_t* out) override {
        for (int i = 0; i < count; ++i) out[i] = static_cast<int16_t>((first + i) % 113 * 200 - 11'000);
    }
};

// Machine seconds per wall second.
double Speed(AudioFilter filter, const std::string& wav) {
    constexpr int64_t MachineNs = 600 * NsPerSecond;
    constexpr int64_t PeriodNs = 90 * NsPerUs;
    MachineSettings settings;
    settings.audioFilter = filter;
    ResetMachine(settings);
    DetachAudioSource(&OplSynth); // the bench's own source stands in for it
    Tone tone;
    AttachAudioSource(&tone);
    MixerStartCapture(wav);
    std::vector<int16_t> samples(4000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i % 37 * 800 - 14'000);
    const auto start = std::chrono::steady_clock::now();
    while (MachineTimeNs() < MachineNs) {
        PcmSegment s;
        s.startNs = MachineTimeNs();
        s.periodNs = PeriodNs;
        s.samples = samples;
        MixerPlayPcm(s);
        AdvanceBy(PeriodNs * static_cast<int64_t>(samples.size()));
    }
    MixerFinishCapture(MachineTimeNs());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    DetachAudioSource(&tone);
    return static_cast<double>(MachineTimeNs()) / NsPerSecond / wall;
}

} // namespace

int main() {
    const std::string wav = (std::filesystem::temp_directory_path() / "pibbets-bench-mixer.wav").string();
    double off = 0, card = 0;
    for (int run = 0; run < 3; ++run) { // the best of three each, the two taking turns
        off = std::max(off, Speed(AudioFilter::Off, wav));
        card = std::max(card, Speed(AudioFilter::Card, wav));
    }
    std::filesystem::remove(wav);
    std::printf("mixer, filter off: %.0f machine s per wall s\n", off);
    std::printf("mixer, card filter: %.0f machine s per wall s (%.2f of the time without it)\n", card, off / card);
    return 0;
}
