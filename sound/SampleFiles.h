// Sample files: a 26-byte header, skipped unread, then a block stream loaded unchanged
// into one contiguous region of memory that may be larger than 64 KB; and the address
// routines with which playback walks the blocks.
//
// Block: type (1 byte), length (3 bytes, the bytes after this header), body. The end block
// is the single byte 0.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Memory.h"
#include "platform/StartState.h"

struct SoundSample {
    FarPtr address;      // Nil when the load failed
    uint32_t length = 0; // bytes of the block stream; 0 when the load failed
    bool operator==(const SoundSample&) const = default;
};

struct SampleFilesState {
    std::vector<std::pair<FarPtr, std::string>> loadedNames; // for the events log
    bool operator==(const SampleFilesState&) const = default;
};

inline SampleFilesState SampleFiles;
inline RegisteredState SampleFilesStart{PlainState<SampleFiles>("SampleFiles", StateOwner::Program)};

constexpr uint32_t SampleHeaderBytes = 26;
constexpr uint16_t SampleReadBytes = 64000;
constexpr uint32_t SamplePieceBytes = 65535;

// Loads a sample file; a file that cannot be opened or does not fit gives an empty sample.
void LoadSample(const std::string& name, SoundSample& sample);
// Releases the sample's memory, in the pieces it was taken in; the sample becomes empty.
void FreeSample(SoundSample& sample);
bool AllocSampleMemory(FarPtr& address, uint32_t n);

uint32_t LinearAddress(FarPtr p);
// p forward by n (at most 64000) bytes, normalised to an offset below 16.
void AdvancePointer(FarPtr& p, uint16_t n);
uint32_t BlockLength(FarPtr block);
// The block that follows, Nil after an end block.
FarPtr BlockAfter(FarPtr block);

// The name the sample at `address` was loaded from; empty when none was.
std::string SampleFileName(FarPtr address);
