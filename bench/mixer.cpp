// Machine seconds mixed per wall second: the DSP playing 11 kHz transfers back to back and
// one source at the FM chip's rate, over 10 minutes of machine time.
#include <chrono>
#include <cstdio>

#include "platform/Machine.h"
#include "platform/Mixer.h"

namespace {

class Tone : public AudioSource {
  public:
    uint32_t RateHz() const override { return 49'716; }
    void Render(int64_t first, int count, int16_t* out) override {
        for (int i = 0; i < count; ++i) out[i] = static_cast<int16_t>((first + i) % 113 * 200 - 11'000);
    }
};

} // namespace

int main() {
    constexpr int64_t MachineNs = 600 * NsPerSecond;
    constexpr int64_t PeriodNs = 90 * NsPerUs;
    ResetMachine();
    Tone tone;
    AttachAudioSource(&tone);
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
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double machine = static_cast<double>(MachineTimeNs()) / NsPerSecond;
    std::printf("mixer: %lld frames, %.1f machine s in %.3f wall s: %.0f machine s per wall s\n",
                static_cast<long long>(Mixer.mixedFrames), machine, wall, machine / wall);
    return 0;
}
