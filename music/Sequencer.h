// The module sequencer: reads the module in place, one line every `Speed` ticks, plays its
// notes through the driver and applies the per-tick effects.
//
// Module: signature 0x52 0x41 0x44 0x20, version 0x10 at 16, flags at 17 (bits 0-4 speed, bit 6
// standard timer rate, bit 7 a description up to a 0 byte follows), then instruments (number, 11
// bytes; 0 ends), the order list (length, entries; 0x80 and up jump to entry AND 0x7F), the
// pattern table (16-bit offsets, 0 for none) and the patterns' line records: a line byte
// (bits 0-6 line, bit 7 last record) and channel entries of channel (bit 7 last entry), note
// (0-3 note, 4-6 octave, 7 instrument bit 4), instrument/effect (4-7 instrument, 0-3 effect)
// and a parameter when the effect is not 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "music/FmDriver.h"
#include "platform/Memory.h"
#include "platform/StartState.h"

enum class MusicStatus : uint8_t {
    Playing = 0,
    NoFmChip = 1,
    NotInitialised = 2,
    NotAModule = 3, // no signature, or lists that run past the module's end
    WrongVersion = 4,
    CannotOpen = 5,
    CannotRead = 6,
    NoMemory = 7,
};

struct ModuleBlock {
    FarPtr start;
    uint16_t size = 0;
    bool operator==(const ModuleBlock&) const = default;
};

struct ChannelEffects {
    int8_t frequencySlide = 0;
    int8_t volumeSlide = 0;
    uint8_t portamentoSpeed = 0; // used as a signed value
    LinearPitch portamentoTarget = 0;
    bool portamentoActive = false;
    bool operator==(const ChannelEffects&) const = default;
};

constexpr int MaxInstrument = 31;
constexpr uint16_t MaxModuleBytes = 65528;
constexpr uint16_t NoPosition = 0; // no module position is 0: the header is there

struct SequencerState {
    bool MusicPlaying = false;
    bool ModuleHeld = false;
    ModuleBlock ModuleBuffer;                                  // the block to release
    ModuleBlock Module;                                        // the block being played
    std::array<uint16_t, MaxInstrument + 1> InstrumentTable{}; // record positions, 1..31
    uint8_t Speed = 0;
    uint8_t SpeedCountdown = 0;
    uint8_t OrderLength = 0;
    uint8_t OrderPosition = 0;
    uint16_t OrderList = 0;
    uint16_t PatternTable = 0;
    uint8_t CurrentLine = 0;
    uint16_t LineCursor = NoPosition;
    std::array<ChannelEffects, FmChannels> Channels{};
    bool operator==(const SequencerState&) const = default;
};

inline SequencerState Sequencer;
inline RegisteredState SequencerStart{PlainState<Sequencer>("Sequencer", StateOwner::Program)};

// Reads `count` bytes from `offset` of the file (0: to its end, at most 65528) and starts them.
MusicStatus PlayMusicFile(const std::string& name, int32_t offset, int32_t count);
MusicStatus StartModule(ModuleBlock bytes);
// Stops playback, releases the module and silences the chip.
void StopMusic();
void MusicTick();

// A byte of the playing module; false past its end.
bool ModuleByte(uint32_t position, uint8_t& value);
bool ModuleWord(uint32_t position, uint16_t& value);
