// The DSP's ADPCM decoder. Each code holds a sign bit and a magnitude; the 8-bit level
// moves by the magnitude shifted left by the current step (plus a fixed shift for the
// 2-bit packing), kept within 0..255. The step (0..3) grows after a large magnitude and
// shrinks after a zero one. The level and the step carry over from one transfer to the
// next; a transfer with a reference byte starts afresh from that byte as its first sample.
#pragma once

#include <cstdint>
#include <vector>

enum class AdpcmPacking : uint8_t { Bits4, Bits26, Bits2 };

struct AdpcmState {
    uint8_t level = 0x80;
    uint8_t step = 0;
    bool operator==(const AdpcmState&) const = default;
};

// Codes in one byte of a packing (4 bits gives 2, 2.6 bits 3, 2 bits 4).
int AdpcmCodesPerByte(AdpcmPacking packing);

// Decodes `bytes` into 8-bit unsigned samples.
std::vector<uint8_t> DecodeAdpcm(AdpcmPacking packing, bool reference, const std::vector<uint8_t>& bytes,
                                 AdpcmState& state);
