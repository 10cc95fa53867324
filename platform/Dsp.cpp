/*
 * Takes commands byte by byte at the DSP's ports and plays one transfer at a time. A command with
 * arguments waits in Dsp until its last byte arrives, then runs from the command table. Output
 * commands fetch their whole block from DMA at once, turn it into 16-bit samples and pass it to
 * Start, which stores the transfer, sounds it and schedules TransferEnds. Starting, halting and
 * resetting move the transfer's generation on, so that an end scheduled earlier finds itself
 * outdated.
 */
#include "platform/Dsp.h"

#include <algorithm>

#include "platform/Dma.h"
#include "platform/Machine.h"
#include "platform/Mixer.h"
#include "platform/Pic.h"
#include "platform/PortBus.h"

namespace {

constexpr uint8_t StatusReady = 0x7F;
constexpr uint8_t StatusFlag = 0x80;

enum class Format : uint8_t { Pcm8, Adpcm4, Adpcm26, Adpcm2 };

int16_t FromUnsigned8(uint8_t v) { return static_cast<int16_t>((v - 128) * 256); }

// Time constant 131 gives 125 us, or 8000 samples a second; 255 gives the shortest, 1 us, so a
// started transfer never has SamplesBegun divide by zero.
int64_t PeriodNs() { return (256 - int64_t{Dsp.timeConstant}) * NsPerUs; }

// The index of the first sample that has not started by nowNs.
size_t SamplesBegun(const DspTransfer& t, int64_t nowNs) {
    // Rounds up: at 125 us a sample, 300 us gives 3 (samples 0 to 2 have begun), but exactly 250
    // us gives 2, as a sample starting this instant is still to come.
    const int64_t begun = (nowNs - t.startNs + t.periodNs - 1) / t.periodNs;
    return static_cast<size_t>(std::clamp<int64_t>(begun, 0, static_cast<int64_t>(t.samples.size())));
}

void TransferEnds(uint64_t generation) {
    DspTransfer& t = Dsp.transfer;
    // An end scheduled before a halt, restart or reset must not finish the transfer that took its
    // place.
    if (generation != t.generation || !t.active || t.halted) return;
    t.active = false;
    // The line stays up until the status port is read: no new edge for the controller.
    if (!Dsp.irqPending) RaiseIrq(Dsp.irq);
    Dsp.irqPending = true;
}

void Sound(int64_t startNs, const DspTransfer& t, size_t first) {
    PcmSegment segment;
    segment.startNs = startNs;
    segment.periodNs = t.periodNs;
    segment.samples.assign(t.samples.begin() + static_cast<long>(first), t.samples.end());
    MixerPlayPcm(std::move(segment));
}

// Replaces whatever was playing. With the speaker off the transfer still runs and ends on time,
// unheard; without endsWithIrq no end is scheduled and it stays active.
void Start(std::vector<int16_t> samples, bool endsWithIrq) {
    MixerCutPcm(MachineTimeNs());
    DspTransfer& t = Dsp.transfer;
    t.active = true;
    t.halted = false;
    t.endsWithIrq = endsWithIrq;
    t.startNs = MachineTimeNs();
    t.periodNs = PeriodNs();
    t.samples = std::move(samples);
    ++t.generation;
    if (Dsp.speakerOn) Sound(t.startNs, t, 0);
    if (endsWithIrq)
        Schedule(t.startNs + t.periodNs * static_cast<int64_t>(t.samples.size()), TransferEnds, t.generation);
}

// The arguments hold the length less one, low byte first: 0xFF 0x07 is 2048, and 0x00 0x00 is 1,
// so no length is zero.
uint32_t Length(const uint8_t* args) { return (args[0] | (uint32_t{args[1]} << 8)) + 1u; }

void Output(Format format, bool reference, const uint8_t* args) {
    const uint32_t wanted = Length(args);
    const std::vector<uint8_t> bytes = DmaReadBytes(Dsp.dmaChannel, wanted);
    std::vector<uint8_t> levels = bytes;
    // The cast relies on Format listing the packings after Pcm8 in the order of AdpcmPacking.
    if (format != Format::Pcm8)
        levels = DecodeAdpcm(static_cast<AdpcmPacking>(static_cast<int>(format) - 1), reference, bytes, Dsp.adpcm);
    std::vector<int16_t> samples(levels.size());
    std::transform(levels.begin(), levels.end(), samples.begin(), FromUnsigned8);
    Start(std::move(samples), bytes.size() == wanted);
}

void Halt(const uint8_t*) {
    DspTransfer& t = Dsp.transfer;
    if (!t.active || t.halted) return;
    const int64_t now = MachineTimeNs();
    // Only samples not yet begun are kept, so that Continue can play from the front. A halt during
    // the last sample leaves none, and the end then comes at the moment of continuing.
    t.samples.erase(t.samples.begin(), t.samples.begin() + static_cast<long>(SamplesBegun(t, now)));
    t.startNs = now;
    t.halted = true;
    ++t.generation;
    MixerCutPcm(now);
}

void Continue(const uint8_t*) {
    DspTransfer& t = Dsp.transfer;
    if (!t.active || !t.halted) return;
    // Start works out the period anew, so a time constant set during the halt applies to the rest.
    std::vector<int16_t> rest = std::move(t.samples);
    Start(std::move(rest), t.endsWithIrq);
}

void SpeakerOn(const uint8_t*) {
    if (Dsp.speakerOn) return;
    Dsp.speakerOn = true;
    DspTransfer& t = Dsp.transfer;
    if (!t.active || t.halted) return;
    const size_t next = SamplesBegun(t, MachineTimeNs()); // the rest sounds from its next sample on
    // The transfer kept its pace in silence, so sound joins at a sample boundary: 300 us in, at
    // 125 us a sample, that is sample 3 at 375 us.
    Sound(t.startNs + static_cast<int64_t>(next) * t.periodNs, t, next);
}

void SpeakerOff(const uint8_t*) {
    Dsp.speakerOn = false;
    MixerCutPcm(MachineTimeNs());
}

void Answer(std::initializer_list<uint8_t> bytes) {
    Dsp.readBuffer.insert(Dsp.readBuffer.end(), bytes.begin(), bytes.end());
}

struct DspCommand {
    uint8_t opcode;
    uint8_t argCount;
    void (*run)(const uint8_t* args);
};

constexpr DspCommand Commands[] = {
    {0x14, 2, [](const uint8_t* a) { Output(Format::Pcm8, false, a); }},
    {0x74, 2, [](const uint8_t* a) { Output(Format::Adpcm4, false, a); }},
    {0x75, 2, [](const uint8_t* a) { Output(Format::Adpcm4, true, a); }},
    {0x76, 2, [](const uint8_t* a) { Output(Format::Adpcm26, false, a); }},
    {0x77, 2, [](const uint8_t* a) { Output(Format::Adpcm26, true, a); }},
    {0x16, 2, [](const uint8_t* a) { Output(Format::Adpcm2, false, a); }},
    {0x17, 2, [](const uint8_t* a) { Output(Format::Adpcm2, true, a); }},
    {0x40, 1, [](const uint8_t* a) { Dsp.timeConstant = a[0]; }},
    {0x80, 2, [](const uint8_t* a) { Start(std::vector<int16_t>(Length(a), 0), true); }},
    {0xD0, 0, Halt},
    {0xD1, 0, SpeakerOn},
    {0xD3, 0, SpeakerOff},
    {0xD4, 0, Continue},
    {0xD8, 0, [](const uint8_t*) { Answer({static_cast<uint8_t>(Dsp.speakerOn ? 0xFF : 0x00)}); }},
    {0xE1, 0,
     [](const uint8_t*) {
         Answer({DspVersionMajor, DspVersionMinor});
     }},
};

const DspCommand* FindCommand(uint8_t opcode) {
    for (const DspCommand& c : Commands)
        if (c.opcode == opcode) return &c;
    return nullptr;
}

void WriteCommandPort(uint8_t value) {
    if (Dsp.argsWanted > 0) {
        Dsp.args[Dsp.argsHave++] = value;
        if (Dsp.argsHave < Dsp.argsWanted) return;
        // Cleared first, so that the next byte is taken as a new opcode. The lookup below finds
        // its entry because Dsp.command is stored only after FindCommand has found it.
        Dsp.argsWanted = 0;
        FindCommand(Dsp.command)->run(Dsp.args.data());
        return;
    }
    const DspCommand* c = FindCommand(value);
    if (!c) return; // commands this DSP does not know are ignored
    if (c->argCount == 0) {
        c->run(nullptr);
        return;
    }
    Dsp.command = value;
    Dsp.argsWanted = c->argCount;
    Dsp.argsHave = 0;
}

// Entering reset stops everything; leaving it, the DSP answers.
void WriteReset(uint8_t value) {
    const bool entering = (value & 1) != 0;
    if (entering && !Dsp.inReset) {
        MixerCutPcm(MachineTimeNs());
        DspState fresh;
        fresh.basePort = Dsp.basePort;
        fresh.irq = Dsp.irq;
        fresh.dmaChannel = Dsp.dmaChannel;
        // The count goes on rather than back to 0, or an end scheduled before the reset could
        // match a later transfer.
        fresh.transfer.generation = Dsp.transfer.generation + 1;
        Dsp = fresh;
        Dsp.inReset = true;
    } else if (!entering && Dsp.inReset) {
        Dsp.inReset = false;
        Answer({DspResetAnswer});
    }
}

uint8_t ReadData() {
    if (!Dsp.readBuffer.empty()) {
        Dsp.lastRead = Dsp.readBuffer.front();
        Dsp.readBuffer.erase(Dsp.readBuffer.begin());
    }
    return Dsp.lastRead;
}

uint8_t ReadPort(uint16_t port) {
    switch (port - Dsp.basePort) {
    case DspReadOffset: return ReadData();
    case DspWriteOffset: return StatusReady;
    case DspStatusOffset:
        // Lets the next transfer's end raise the line again; until this read TransferEnds holds it
        // back.
        Dsp.irqPending = false;
        return Dsp.readBuffer.empty() ? StatusReady : static_cast<uint8_t>(StatusReady | StatusFlag);
    default: return 0xFF;
    }
}

void WritePort(uint16_t port, uint8_t value) {
    switch (port - Dsp.basePort) {
    case DspResetOffset: WriteReset(value); break;
    case DspWriteOffset: WriteCommandPort(value); break;
    default: break;
    }
}

} // namespace

void AttachDsp(uint16_t basePort, uint8_t irq, uint8_t dmaChannel) {
    Dsp = DspState{};
    Dsp.basePort = basePort;
    Dsp.irq = irq;
    Dsp.dmaChannel = dmaChannel;
    AttachPorts(basePort, static_cast<uint16_t>(basePort + 0xF), ReadPort, WritePort);
}
