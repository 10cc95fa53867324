// Playing one sample at a time: the block walk, and single-cycle DMA transfers that never
// cross a 64 KB page, each started by the card's end-of-transfer interrupt.
#pragma once

#include <cstdint>

#include "platform/Memory.h"
#include "platform/Runtime.h"
#include "platform/StartState.h"
#include "sound/SampleFiles.h"

struct SamplePlaybackState {
    uint8_t SamplePlaying = 0;
    FarPtr NextBlock;
    uint32_t DataPos = 0;
    uint32_t DataEnd = 0;
    uint32_t PageEnd = 0;
    int32_t BytesLeft = 0;
    uint8_t TimeConstant = 0;
    uint8_t PackMethod = 0;
    uint8_t OutputCommand = 0x14;
    uint8_t SilencePending = 0;
    FarPtr RepeatStart;
    uint16_t RepeatCount = 0;
    uint8_t RepeatEndless = 0;
    ExitStep SavedExitStep = nullptr;
    // Where the sample's bytes end: the walk stops there as if an end block followed.
    uint32_t SampleEnd = 0;
    // A sound or silence started since the repeat began: an empty loop is not repeated.
    bool RepeatSounded = false;
    bool operator==(const SamplePlaybackState&) const = default;
};

inline SamplePlaybackState SamplePlayback;
inline RegisteredState SamplePlaybackStart{PlainState<SamplePlayback>("SamplePlayback", StateOwner::Program)};

// DSP output commands by pack method: 8-bit, 4-bit, 2.6-bit and 2-bit ADPCM.
constexpr uint8_t OutputCommands[4] = {0x14, 0x74, 0x76, 0x16};

void SamplePlaybackStartup();
void PlaySample(const SoundSample& sample);
void AdvanceBlocks();
bool ProcessBlock(FarPtr block);
void StartDmaTransfer();
void SoundInterruptHandler();
void StopSample();
void SpeakerOn();
void SpeakerOff();
void SoundShutdown();
uint8_t TimeConstantForRate(uint16_t rateHz);
