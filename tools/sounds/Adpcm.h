// The card's 4-bit ADPCM packing: two samples a byte, high nibble first. Each nibble is a sign
// and a magnitude 0..7; the level moves by the magnitude shifted left by a scale of 0..3, which
// grows after a magnitude of 5 or more and shrinks after a zero one.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace adpcm {

struct State {
    int reference = 128; // the card's state after a reset
    int scale = 0;
    bool operator==(const State&) const = default;
};

uint8_t DecodeNibble(uint8_t nibble, State& state);

// Packs 8-bit samples starting from the reset state and pads the stream until it is back in
// that state, so that the next sound (or the next pass of a repeat) starts where this began.
std::vector<uint8_t> Encode4(std::span<const uint8_t> samples);
std::vector<uint8_t> Decode4(std::span<const uint8_t> bytes, State& state);

} // namespace adpcm
