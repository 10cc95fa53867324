// The sound card's DSP (version 3.02) at its base port: reset, the command port with its
// command table, the read buffer, and the output of single-cycle DMA transfers (8-bit and
// the three ADPCM packings) and of silence, each raising the card's line when it would end.
// A transfer takes its bytes from the DMA channel when it starts and hands the mixer one
// PCM segment; the rate is 1,000,000 / (256 - time constant) samples a second.
//
// Ports (base +): 0x6 reset (1 then 0; the DSP then answers 0xAA); 0xA read data; 0xC
// command or argument, reading gives the write status (bit 7: busy); 0xE read status
// (bit 7: a byte is waiting), reading it acknowledges the interrupt.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/Adpcm.h"
#include "platform/StartState.h"

constexpr uint16_t DspResetOffset = 0x6;
constexpr uint16_t DspReadOffset = 0xA;
constexpr uint16_t DspWriteOffset = 0xC;
constexpr uint16_t DspStatusOffset = 0xE;
constexpr uint8_t DspResetAnswer = 0xAA;
constexpr uint8_t DspVersionMajor = 3, DspVersionMinor = 2;

// What the DSP is playing (or holds halted): samples from startNs on, one per period.
struct DspTransfer {
    bool active = false;
    bool halted = false;
    bool endsWithIrq = true; // false when the DMA ran dry: the DSP waits for bytes forever
    int64_t startNs = 0;
    int64_t periodNs = 0;
    std::vector<int16_t> samples; // silence holds zeros
    uint64_t generation = 0;      // end events of an older transfer are void
    bool operator==(const DspTransfer&) const = default;
};

struct DspState {
    uint16_t basePort = 0x220;
    uint8_t irq = 5;
    uint8_t dmaChannel = 1;
    bool inReset = false;
    std::vector<uint8_t> readBuffer; // oldest first
    uint8_t lastRead = 0xFF;
    uint8_t command = 0; // waiting for its arguments when argsWanted > 0
    uint8_t argsWanted = 0;
    std::array<uint8_t, 2> args{};
    uint8_t argsHave = 0;
    uint8_t timeConstant = 0;
    bool speakerOn = false;
    bool irqPending = false;
    AdpcmState adpcm;
    DspTransfer transfer;
    bool operator==(const DspState&) const = default;
};

inline DspState Dsp;
inline RegisteredState DspStart{PlainState<Dsp>("Dsp", StateOwner::Machine)};

void AttachDsp(uint16_t basePort, uint8_t irq, uint8_t dmaChannel);
