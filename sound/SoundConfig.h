// The sound card's configuration from sound.cfg, its detection, and the low-level DSP
// access of sample playback: the ports, the byte write and read with their status waits,
// and the hook of the card's interrupt.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Machine.h"
#include "platform/StartState.h"

struct SoundCardRecord {
    uint16_t resetPort = 0; // 0 until DetectSoundCard fills the record in
    uint16_t readPort = 0;
    uint16_t writePort = 0;
    uint16_t statusPort = 0;
    uint8_t picMaskPort = 0;
    uint8_t picMaskBit = 0;
    uint8_t vector = 0;
    uint8_t dmaChannel = 0;
    uint8_t dmaMaskOn = 0;
    uint8_t dmaMode = 0;
    uint8_t irqHooked = 0;
    InterruptHandler savedVector = nullptr;
    bool operator==(const SoundCardRecord&) const = default;
};

struct SoundConfigState {
    uint8_t NoSoundCard = 0;
    SoundCardRecord SoundCard;
    bool operator==(const SoundConfigState&) const = default;
};

inline SoundConfigState SoundConfig;
inline RegisteredState SoundConfigStart{PlainState<SoundConfig>("SoundConfig", StateOwner::Program)};

// A status wait gives up after this many reads: a card that never answers is not waited
// for forever.
constexpr int DspWaitReads = 10'000;

void ReadSoundConfig();
bool DetectSoundCard(uint8_t irq, uint16_t basePort, uint8_t dmaChannel);
bool ResetDsp();
std::string DspVersionText();
void WriteDsp(uint8_t value);
uint8_t ReadDsp();
void HookSoundIrq();
void UnhookSoundIrq();
std::string HexWord(uint16_t value);
