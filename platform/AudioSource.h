// One channel of the mixer: a device that produces sound at its own rate. Sample positions
// come from absolute machine time: index = timeNs * RateHz() / 1'000'000'000.
#pragma once

#include <cstdint>

class AudioSource {
  public:
    virtual ~AudioSource() = default;
    virtual uint32_t RateHz() const = 0;
    // Writes the samples with indexes first .. first + count - 1 (mono, signed 16-bit). The
    // mixer asks for consecutive ranges only, never for indexes after the machine's present.
    virtual void Render(int64_t first, int count, int16_t* out) = 0;
    // The same range when nobody listens: the device moves on without making sound.
    virtual void Skip(int64_t first, int count);
};

// The mixer takes the source's sound from now on (the mixer lives in platform/Mixer).
void AttachAudioSource(AudioSource* source);
void DetachAudioSource(AudioSource* source);
