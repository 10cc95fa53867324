// Playing one sample at a time through the DSP and DMA.
#pragma once

#include <cstdint>

#include "sound/SampleFiles.h"

struct SamplePlaybackState {
    uint8_t SamplePlaying = 0;
    void (*PreviousExitStep)() = nullptr;
    bool operator==(const SamplePlaybackState&) const = default;
};

inline SamplePlaybackState SamplePlayback;

void SamplePlaybackStartup();
void PlaySample(const SoundSample& sample);
void StopSample();
void SpeakerOn();
void SpeakerOff();
void SoundShutdown();
