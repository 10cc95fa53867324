#include "music/FmDriver.h"

#include "music/InterruptGuard.h"
#include "platform/Machine.h"
#include "platform/PortBus.h"

namespace {

// The chip needs time after each port write; reading its status port is the wait.
constexpr int ReadsAfterIndex = 6;
constexpr int ReadsAfterValue = 22;
constexpr int ReadsAfterTestValue = 35;
constexpr uint32_t DetectionWaitMs = 80;
constexpr uint8_t TimerControl = 0x04;
constexpr uint8_t KeyOnBit = 0x20;

void WaitByStatusReads(int reads) {
    for (int i = 0; i < reads; ++i) PortIn(FmDriver.FmPort);
}

void WriteWithWaits(uint8_t reg, uint8_t value, int readsAfterValue) {
    const InterruptGuard heldOff; // no tick's write may come between index and value
    PortOut(FmDriver.FmPort, reg);
    WaitByStatusReads(ReadsAfterIndex);
    PortOut(static_cast<uint16_t>(FmDriver.FmPort + 1), value);
    WaitByStatusReads(readsAfterValue);
}

void WriteKeyBlock(uint8_t c) { WriteFmRegister(static_cast<uint8_t>(0xB0 + c), FmDriver.Shadows[c].keyBlock); }

void WriteFNumberLow(uint8_t c) { WriteFmRegister(static_cast<uint8_t>(0xA0 + c), FmDriver.Shadows[c].fNumberLow); }

struct InstrumentWrite {
    uint8_t offset; // from the channel's modulator register in the 0x20 group
    uint8_t byte;   // of the record
};

constexpr std::array<InstrumentWrite, 10> InstrumentWrites{{
    {0x00, 1},
    {0x03, 0},
    {0x20, 3},
    {0x23, 2},
    {0x40, 5},
    {0x43, 4},
    {0x60, 7},
    {0x63, 6},
    {0xC0, 10},
    {0xC3, 9},
}};

} // namespace

void WriteFmRegister(uint8_t reg, uint8_t value) { WriteWithWaits(reg, value, ReadsAfterValue); }

void WriteFmTestRegister(uint8_t reg, uint8_t value) { WriteWithWaits(reg, value, ReadsAfterTestValue); }

uint8_t ReadFmStatus() { return PortIn(FmDriver.FmPort); }

void DetectFmChip() {
    WriteFmTestRegister(TimerControl, 0x60); // mask both timers
    WriteFmTestRegister(TimerControl, 0x80); // clear the flags
    const uint8_t first = ReadFmStatus();
    WriteFmTestRegister(0x02, 0xFF);
    WriteFmTestRegister(TimerControl, 0x21); // start timer 1, timer 2 masked
    Delay(DetectionWaitMs);
    const uint8_t second = ReadFmStatus();
    WriteFmTestRegister(TimerControl, 0x60);
    WriteFmTestRegister(TimerControl, 0x80);
    FmDriver.FmDetected = (first & 0xE0) == 0x00 && (second & 0xE0) == 0xC0;
    if (FmDriver.FmDetected) ResetFmChip();
}

// Keys every channel off and silences every carrier from 0x43 on; the shadows stay.
void ResetFmChip() {
    for (unsigned reg = 0x20; reg <= 0xF5; ++reg)
        WriteFmRegister(static_cast<uint8_t>(reg), reg >= 0x43 && reg <= 0x54 ? 0x3F : 0x00);
}

// The carrier level reaches the chip unscaled; the volume applies at the next key on.
void ProgramInstrument(uint8_t c, const InstrumentRecord& r) {
    FmDriver.Shadows[c].carrierLevel = r[2];
    FmDriver.PresentLevels[c] = static_cast<uint8_t>(63 - (r[2] & 0x3F));
    const uint8_t base = OperatorRegisterBase[c];
    for (const InstrumentWrite& w : InstrumentWrites) WriteFmRegister(static_cast<uint8_t>(base + w.offset), r[w.byte]);
    WriteFmRegister(static_cast<uint8_t>(0xC0 + c), r[8]);
}

void KeyOff(uint8_t c) {
    FmDriver.Shadows[c].keyBlock = static_cast<uint8_t>(FmDriver.Shadows[c].keyBlock & ~KeyOnBit);
    WriteKeyBlock(c);
}

void KeyOn(uint8_t c, uint8_t note, uint8_t octave) {
    ReapplyChannelLevel(c);
    const uint16_t f = NoteFNumbers[note - 1];
    ChannelShadow& s = FmDriver.Shadows[c];
    s.fNumberLow = static_cast<uint8_t>(f & 0xFF);
    s.keyBlock = static_cast<uint8_t>(KeyOnBit | (octave << 2) | (f >> 8));
    WriteFNumberLow(c);
    WriteKeyBlock(c);
}

LinearPitch ReadChannelPitch(uint8_t c) {
    const ChannelShadow& s = FmDriver.Shadows[c];
    const unsigned f = s.fNumberLow + 256u * (s.keyBlock & 0x03);
    const unsigned block = (s.keyBlock >> 2) & 7;
    return static_cast<LinearPitch>(block * 344 + f - 342);
}

// The key-on bit stays as it was.
void WriteChannelPitch(uint8_t c, LinearPitch p) {
    const unsigned block = p / 344;
    const unsigned f = p % 344 + 342;
    ChannelShadow& s = FmDriver.Shadows[c];
    s.keyBlock = static_cast<uint8_t>((s.keyBlock & 0xE0) | ((block << 2) & 0x1C) | (f >> 8));
    WriteKeyBlock(c);
    s.fNumberLow = static_cast<uint8_t>(f & 0xFF);
    WriteFNumberLow(c);
}

// A level above 63 is taken as it comes: it gives the loudest setting wherever the scaled
// value reaches 64.
void SetChannelLevel(uint8_t c, uint8_t level) {
    FmDriver.PresentLevels[c] = level;
    unsigned scaled = (static_cast<unsigned>(FmDriver.MusicVolume) * level) >> 6;
    if (scaled >= 64) scaled = 63;
    ChannelShadow& s = FmDriver.Shadows[c];
    s.carrierLevel = static_cast<uint8_t>((s.carrierLevel & 0xC0) | (63 - scaled));
    WriteFmRegister(static_cast<uint8_t>(OperatorRegisterBase[c] + 0x23), s.carrierLevel);
}

void ReapplyChannelLevel(uint8_t c) { SetChannelLevel(c, FmDriver.PresentLevels[c]); }

void ReapplyAllLevels() {
    for (int c = FmChannels - 1; c >= 0; --c) ReapplyChannelLevel(static_cast<uint8_t>(c));
}
