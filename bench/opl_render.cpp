// The OPL2's cost: seconds of sound synthesized per wall second with all nine channels keyed
// on, and machine seconds of music played (timer ticks, sequencer, port waits, the mix) per wall
// second.
#include <chrono>
#include <cstdio>
#include <vector>

#include "launcher/Launch.h"
#include "music/Music.h"
#include "platform/Heap.h"
#include "platform/Mixer.h"
#include "platform/OplSynth.h"

namespace {

double WallSecondsOf(void (*work)()) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

constexpr int SoundSeconds = 60;

void SynthesizeNineChannels() {
    for (uint8_t c = 0; c < 9; ++c) {
        ProgramInstrument(
            c, InstrumentRecord{0x21, 0x21, 0x10, 0x10, 0xF2, 0xF2, 0x54, 0x54, 0x06, 0, 0});
        KeyOn(c, static_cast<uint8_t>(1 + c), 4);
    }
    std::vector<int16_t> block(4096);
    const int64_t total = int64_t{OplRateHz} * SoundSeconds;
    int64_t first = OplSynthesizer::SampleIndexAt(MachineTimeNs());
    for (const int64_t end = first + total; first < end;
         first += static_cast<int64_t>(block.size()))
        OplSynth.Render(first, static_cast<int>(block.size()), block.data());
}

// One pattern of a note on every channel on every line, at speed 1: the busiest tick there is.
std::vector<uint8_t> BusyModule() {
    std::vector<uint8_t> b{'R', 'A', 'D', ' ', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x01};
    b.push_back(1);
    b.insert(b.end(), {0x21, 0x21, 0x10, 0x10, 0xF2, 0xF2, 0x54, 0x54, 0x06, 0, 0});
    b.insert(b.end(), {0, 1, 0, 0, 0});
    b[b.size() - 2] = static_cast<uint8_t>(b.size());
    for (uint8_t line = 0; line < 64; ++line) {
        b.push_back(static_cast<uint8_t>(line | (line == 63 ? 0x80 : 0)));
        for (uint8_t c = 0; c < 9; ++c)
            b.insert(b.end(), {static_cast<uint8_t>(c | (c == 8 ? 0x80 : 0)),
                               static_cast<uint8_t>(0x41 + c), 0x1A, 0x02});
    }
    return b;
}

constexpr int MusicSeconds = 600;

void PlayBusyMusic() {
    while (MachineTimeNs() < MusicSeconds * NsPerSecond)
        Delay(100);
}

} // namespace

int main() {
    ResetMachine();
    ResetProgramState();
    InitMusic();
    const std::vector<uint8_t> module = BusyModule();
    const FarPtr block = GetMem(static_cast<uint32_t>(module.size()));
    CopyToMemory(block.Linear(), module.data(), static_cast<uint32_t>(module.size()));
    StartModule(ModuleBlock{block, static_cast<uint16_t>(module.size())});
    const double musicWall = WallSecondsOf(PlayBusyMusic);
    std::printf("music timer and sequencer: %d machine s of the busiest module in %.3f wall s: "
                "%.0f machine s "
                "per wall s, mixed as it plays\n",
                MusicSeconds, musicWall, MusicSeconds / musicWall);
    DetachAudioSource(&OplSynth); // rendered here in the mixer's place
    const double synthWall = WallSecondsOf(SynthesizeNineChannels);
    std::printf("synthesizer: %d s of nine channels in %.3f wall s: %.0f sound s per wall s\n",
                SoundSeconds, synthWall, SoundSeconds / synthWall);

    return 0;
}
