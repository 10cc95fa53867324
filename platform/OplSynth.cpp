#include "platform/OplSynth.h"

extern "C" {
#include <adplug/nukedopl.h>
}

#include <algorithm>
#include <cstdlib>

#include "platform/Machine.h"

struct OplChip {
    opl3_chip chip;
};

namespace {

constexpr uint8_t TestRegister = 0x01;
constexpr uint8_t WaveformSelectEnable = 0x20;
constexpr uint8_t FirstWaveform = 0xE0;
constexpr uint8_t LastWaveform = 0xF5;
constexpr uint8_t RhythmRegister = 0xBD;
constexpr uint8_t KeyOnBit = 0x20;
// A chip with every key off whose output has stayed within one step per operator this long
// has finished its releases (a released operator still rounds to 0 or -1): it is silent until
// the next write, so it is not worked sample by sample meanwhile.
constexpr int64_t QuietAfterSamples = 1024;
constexpr int QuietLevel = 18;

} // namespace

OplSynthesizer::OplSynthesizer() : chip(std::make_unique<OplChip>()) { Reset(); }

OplSynthesizer::~OplSynthesizer() = default;

int64_t OplSynthesizer::SampleIndexAt(int64_t timeNs) {
    return static_cast<int64_t>(static_cast<__int128>(timeNs) * OplRateHz / NsPerSecond);
}

void OplSynthesizer::Reset() {
    // The chip starts in its OPL2 mode: the OPL3 enable bit (register 0x105) is never written.
    OPL3_Reset(&chip->chip, OplRateHz);
    pending.clear();
    registers.fill(0);
    nextIndex = 0;
    zeroRun = 0;
}

std::vector<uint8_t> OplSynthesizer::StateBytes() const {
    std::vector<uint8_t> bytes;
    const auto put = [&bytes](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    put(&chip->chip, sizeof chip->chip);
    for (const TimedWrite& w : pending) {
        put(&w.timeNs, sizeof w.timeNs);
        put(&w.reg, 1);
        put(&w.value, 1);
    }
    put(registers.data(), registers.size());
    put(&nextIndex, sizeof nextIndex);
    put(&zeroRun, sizeof zeroRun);
    return bytes;
}

void OplSynthesizer::Write(int64_t timeNs, uint8_t reg, uint8_t value) {
    pending.push_back(TimedWrite{timeNs, reg, value});
}

// Without the waveform select bit of register 1 the OPL2 plays sine on every operator,
// whatever the 0xE0 group holds; the synthesizer alone would not know that bit.
void OplSynthesizer::Apply(uint8_t reg, uint8_t value) {
    registers[reg] = value;
    zeroRun = 0;
    const bool select = (registers[TestRegister] & WaveformSelectEnable) != 0;
    const auto waveform = [&](unsigned r) {
        OPL3_WriteReg(&chip->chip, static_cast<Bit16u>(r), select ? static_cast<uint8_t>(registers[r] & 3) : 0);
    };
    if (reg == TestRegister) {
        for (unsigned r = FirstWaveform; r <= LastWaveform; ++r) waveform(r);
    } else if (reg >= FirstWaveform && reg <= LastWaveform) {
        waveform(reg);
    } else {
        OPL3_WriteReg(&chip->chip, reg, value);
    }
}

void OplSynthesizer::ApplyDueBy(int64_t sampleIndex) {
    while (!pending.empty() && SampleIndexAt(pending.front().timeNs) <= sampleIndex) {
        Apply(pending.front().reg, pending.front().value);
        pending.pop_front();
    }
}

bool OplSynthesizer::Quiet() const {
    if (zeroRun < QuietAfterSamples || (registers[RhythmRegister] & KeyOnBit)) return false;
    for (unsigned reg = 0xB0; reg <= 0xB8; ++reg)
        if (registers[reg] & KeyOnBit) return false;
    return true;
}

// The mixer takes the chip from machine time 0 and asks for consecutive ranges, so `first` is
// always where the synthesizer stands.
void OplSynthesizer::Render(int64_t, int count, int16_t* out) {
    for (int i = 0; i < count;) {
        ApplyDueBy(nextIndex);
        if (Quiet()) {
            // A resting chip stays silent until its next register write is due.
            const int64_t due = pending.empty() ? nextIndex + count : SampleIndexAt(pending.front().timeNs);
            const int run = static_cast<int>(std::min<int64_t>(count - i, std::max<int64_t>(due - nextIndex, 1)));
            std::fill_n(out + i, run, int16_t{0});
            nextIndex += run;
            i += run;
            continue;
        }
        ++nextIndex;
        Bit16s frame[2];
        OPL3_Generate(&chip->chip, frame);
        out[i++] = frame[0]; // in OPL2 mode both outputs carry the same mix
        zeroRun = std::abs(frame[0]) <= QuietLevel ? zeroRun + 1 : 0;
    }
}

void OplSynthesizer::Skip(int64_t, int count) {
    nextIndex += count;
    ApplyDueBy(nextIndex - 1);
    zeroRun = 0;
}

StateRestore OplSynthesizer::Save() {
    return [chipCopy = chip->chip, pending = pending, registers = registers, nextIndex = nextIndex, zeroRun = zeroRun,
            self = this] {
        OplSynthesizer& s = *self;
        s.chip->chip = chipCopy;
        s.pending = pending;
        s.registers = registers;
        s.nextIndex = nextIndex;
        s.zeroRun = zeroRun;
    };
}

void ResetOplSynth() { OplSynth.Reset(); }

StateCheck CopyOfOplSynth() {
    return [copy = OplSynth.StateBytes()] { return OplSynth.StateBytes() == copy; };
}
