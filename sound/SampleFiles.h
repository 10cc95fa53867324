// Sample files (block streams) and the memory that holds them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Memory.h"

struct SoundSample {
    FarPtr address;
    uint32_t length = 0;
    bool operator==(const SoundSample&) const = default;
};

void LoadSample(const std::string& name, SoundSample& sample);
void FreeSample(SoundSample& sample);
