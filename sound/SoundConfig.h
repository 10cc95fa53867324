// The sound card's configuration from sound.cfg, its detection and the DSP's ports.
#pragma once

#include <cstdint>

struct SoundConfigState {
    uint8_t NoSoundCard = 0;
    bool operator==(const SoundConfigState&) const = default;
};

inline SoundConfigState SoundConfig;

void ReadSoundConfig();
