// The OPL2's cost: seconds of sound synthesized per wall second with all nine channels keyed
// on, through the game's synthesizer and by the library's chip alone, and machine seconds of music played (timer ticks,
// sequencer, port waits, the mix) per wall second.
extern "C" {
#include <adplug/nukedopl.h>
}

#include <chrono>
#include <cstdio>
#include <vector>

#include "launcher/Launch.h"
#include "music/Music.h"
#include "platform/Heap.h"
#include "platform/Mixer.h"
#include "platform/OplSynth.h"
#include "platform/StartState.h"

namespace {

double WallSecondsOf(void (*work)()) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

constexpr int SoundSeconds = 60;

void SynthesizeNineChannels() {
    for (uint8_t c = 0; c < 9; ++c) {
        ProgramInstrument(c, InstrumentRecord{0x21, 0x21, 0x10, 0x10, 0xF2, 0xF2, 0x54, 0x54, 0x06, 0, 0});
        KeyOn(c, static_cast<uint8_t>(1 + c), 4);
    }
    std::vector<int16_t> block(4096);
    const int64_t total = int64_t{OplRateHz} * SoundSeconds;
    int64_t first = OplSynthesizer::SampleIndexAt(MachineTimeNs());
    for (const int64_t end = first + total; first < end; first += static_cast<int64_t>(block.size()))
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
            b.insert(b.end(),
                     {static_cast<uint8_t>(c | (c == 8 ? 0x80 : 0)), static_cast<uint8_t>(0x41 + c), 0x1A, 0x02});
    }
    return b;
}

constexpr int MusicSeconds = 600;

void PlayBusyMusic() {
    while (MachineTimeNs() < MusicSeconds * NsPerSecond) Delay(100);
}

// The same nine notes straight into the library's chip: the floor of the synthesizer's cost.
void GenerateOnBareChip() {
    static opl3_chip chip;
    OPL3_Reset(&chip, OplRateHz);
    constexpr uint8_t Slot[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
    for (uint8_t c = 0; c < 9; ++c) {
        for (const uint8_t slot : {Slot[c], static_cast<uint8_t>(Slot[c] + 3)}) {
            OPL3_WriteReg(&chip, 0x20 + slot, 0x21);
            OPL3_WriteReg(&chip, 0x40 + slot, 0x10);
            OPL3_WriteReg(&chip, 0x60 + slot, 0xF2);
            OPL3_WriteReg(&chip, 0x80 + slot, 0x54);
        }
        OPL3_WriteReg(&chip, 0xC0 + c, 0x06);
        OPL3_WriteReg(&chip, 0xA0 + c, static_cast<uint8_t>(0x41 + 16 * c));
        OPL3_WriteReg(&chip, 0xB0 + c, 0x31);
    }
    int64_t sum = 0;
    Bit16s frame[2];
    for (int64_t i = 0; i < int64_t{OplRateHz} * SoundSeconds; ++i) {
        OPL3_Generate(&chip, frame);
        sum += frame[0];
    }
    if (sum == 1) std::puts(""); // keeps the loop from being thrown away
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
    std::printf("synthesizer: %d s of nine channels in %.3f wall s: %.0f sound s per wall s\n", SoundSeconds, synthWall,
                SoundSeconds / synthWall);
    const double chipWall = WallSecondsOf(GenerateOnBareChip);
    std::printf("the chip alone: %d s of nine channels in %.3f wall s: %.0f sound s per wall s\n", SoundSeconds,
                chipWall, SoundSeconds / chipWall);

    return 0;
}
