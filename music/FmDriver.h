// The FM chip driver: register access with the chip's waits, detection and reset, pitch,
// key on and off, instruments and channel levels scaled by the music volume.
#pragma once

#include <array>
#include <cstdint>

#include "platform/StartState.h"

// Eleven register values for one channel: 0 carrier 0x20 group, 1 modulator 0x20, 2 carrier
// 0x40 (key scale level, attenuation), 3 modulator 0x40, 4/5 0x60 (attack, decay), 6/7 0x80
// (sustain, release), 8 channel 0xC0 (feedback, connection), 9 carrier 0xE0, 10 modulator 0xE0.
using InstrumentRecord = std::array<uint8_t, 11>;

// Block and F-number on one scale: block * 344 + (F-number - 342).
using LinearPitch = uint16_t;

constexpr int FmChannels = 9;

// The last values written to three of a channel's registers: the only record of its pitch
// and level.
struct ChannelShadow {
    uint8_t carrierLevel = 0; // 0x40 group: bits 7-6 key scale level, 5-0 attenuation
    uint8_t fNumberLow = 0;   // 0xA0 + channel
    uint8_t keyBlock = 0;     // 0xB0 + channel: bit 5 key on, 4-2 block, 1-0 F-number bits 8-9
    bool operator==(const ChannelShadow&) const = default;
};

struct FmDriverState {
    uint16_t FmPort = 0x388;
    bool FmDetected = false;
    std::array<ChannelShadow, FmChannels> Shadows{};
    // The level (0..63, 63 loudest) last set or loaded per channel, before the volume scales
    // it: re-applying a level never compounds the scaling.
    std::array<uint8_t, FmChannels> PresentLevels{63, 63, 63, 63, 63, 63, 63, 63, 63};
    uint8_t MusicVolume = 64;
    int16_t FadeStep = 0; // 8.8 fixed point per tick; positive lowers the volume
    uint8_t FadeFraction = 0;
    uint8_t FadeTarget = 0;
    bool operator==(const FmDriverState&) const = default;
};

inline FmDriverState FmDriver;
inline RegisteredState FmDriverStart{PlainState<FmDriver>("FmDriver", StateOwner::Program)};

constexpr std::array<uint8_t, FmChannels> OperatorRegisterBase{0x20, 0x21, 0x22, 0x28, 0x29, 0x2A, 0x30, 0x31, 0x32};
// F-numbers of note values 1..12; 12 is the next octave's first note within the same block.
constexpr std::array<uint16_t, 12> NoteFNumbers{363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647, 686};

constexpr LinearPitch NotePitch(uint8_t note, uint8_t octave) {
    return static_cast<LinearPitch>(octave * 344 + NoteFNumbers[note - 1] - 342);
}

void WriteFmRegister(uint8_t reg, uint8_t value);
void WriteFmTestRegister(uint8_t reg, uint8_t value);
uint8_t ReadFmStatus();
void DetectFmChip();
void ResetFmChip();

void ProgramInstrument(uint8_t channel, const InstrumentRecord& record);
void KeyOff(uint8_t channel);
void KeyOn(uint8_t channel, uint8_t note, uint8_t octave);
LinearPitch ReadChannelPitch(uint8_t channel);
void WriteChannelPitch(uint8_t channel, LinearPitch pitch);

void SetChannelLevel(uint8_t channel, uint8_t level);
void ReapplyChannelLevel(uint8_t channel);
void ReapplyAllLevels();

// The music volume: set at once, or faded over timer ticks.
void SetMusicVolume(uint8_t volume);
void FadeMusic(uint8_t target, uint8_t ticks);
void FadeTickStep();
