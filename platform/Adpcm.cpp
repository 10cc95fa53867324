#include "platform/Adpcm.h"

#include <algorithm>
#include <array>

namespace {

struct PackingLayout {
    std::array<uint8_t, 4> codeBits; // from the byte's top bits down; 0 ends the list
    uint8_t codes;
    uint8_t shift;
};

// 2.6 bits: two 3-bit codes and one 2-bit code per byte.
constexpr std::array<PackingLayout, 3> Layouts{{
    {{4, 4, 0, 0}, 2, 0},
    {{3, 3, 2, 0}, 3, 0},
    {{2, 2, 2, 2}, 4, 2},
}};

// The magnitude from which the step grows, by code width (2, 3, 4 bits): the largest
// magnitude for the narrow codes, the upper three for 4-bit codes.
constexpr std::array<uint8_t, 5> GrowFrom{0, 0, 1, 3, 5};
constexpr uint8_t MaxStep = 3;

void ApplyCode(uint8_t code, uint8_t bits, uint8_t shift, AdpcmState& s) {
    const uint8_t signBit = static_cast<uint8_t>(1u << (bits - 1));
    const uint8_t magnitude = code & static_cast<uint8_t>(signBit - 1);
    const int delta = magnitude << (s.step + shift);
    const int level = (code & signBit) ? s.level - delta : s.level + delta;
    s.level = static_cast<uint8_t>(std::clamp(level, 0, 255));
    if (magnitude >= GrowFrom[bits] && s.step < MaxStep) ++s.step;
    else if (magnitude == 0 && s.step > 0) --s.step;
}

} // namespace

int AdpcmCodesPerByte(AdpcmPacking packing) { return Layouts[static_cast<int>(packing)].codes; }

std::vector<uint8_t> DecodeAdpcm(AdpcmPacking packing, bool reference, const std::vector<uint8_t>& bytes,
                                 AdpcmState& state) {
    const PackingLayout& layout = Layouts[static_cast<int>(packing)];
    std::vector<uint8_t> samples;
    samples.reserve(bytes.size() * layout.codes);
    size_t first = 0;
    if (reference && !bytes.empty()) {
        state = AdpcmState{bytes[0], 0};
        samples.push_back(state.level);
        first = 1;
    }
    for (size_t i = first; i < bytes.size(); ++i) {
        int used = 0;
        for (int c = 0; c < layout.codes; ++c) {
            const uint8_t bits = layout.codeBits[c];
            used += bits;
            const uint8_t code = static_cast<uint8_t>((bytes[i] >> (8 - used)) & ((1u << bits) - 1));
            ApplyCode(code, bits, layout.shift, state);
            samples.push_back(state.level);
        }
    }
    return samples;
}
