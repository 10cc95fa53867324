/*
 * Packs 8-bit samples into 4-bit codes and back around one shared step, DecodeNibble, which moves
 * a running level and its scale. The encoder tries that very step for each sample and then commits
 * the winner, so its state stays equal to the decoder's and rounding errors do not pile up.
 */
#include "tools/sounds/Adpcm.h"

#include <cstdlib>
#include <stdexcept>

namespace adpcm {

uint8_t DecodeNibble(uint8_t nibble, State& state) {
    // From the reset state, nibble 5 gives step 5, level 133 and scale 1; nibble 9 then gives step
    // 1 << 1 = 2 downwards and level 131. The step is taken before the scale changes, so a new
    // scale first counts for the next nibble.
    int magnitude = nibble & 7;
    int step = magnitude << state.scale;
    state.reference += (nibble & 8) ? -step : step;
    if (state.reference < 0) state.reference = 0;
    if (state.reference > 255) state.reference = 255;
    if (magnitude >= 5 && state.scale < 3) ++state.scale;
    else if (magnitude == 0 && state.scale > 0) --state.scale;
    return static_cast<uint8_t>(state.reference);
}

namespace {

// The nibble whose decoded value lies nearest the target; ties go to the smaller step.
uint8_t BestNibble(int target, const State& state) {
    uint8_t best = 0;
    int bestError = 1 << 20;
    for (uint8_t nibble = 0; nibble < 16; ++nibble) {
        // A copy, since decoding changes the state and fifteen of the sixteen trials must leave no
        // trace.
        State trial = state;
        int error = std::abs(DecodeNibble(nibble, trial) - target);
        if (error < bestError) bestError = error, best = nibble;
    }
    return best;
}

} // namespace

std::vector<uint8_t> Encode4(std::span<const uint8_t> samples) {
    std::vector<uint8_t> nibbles;
    State state;
    for (uint8_t sample : samples) {
        uint8_t nibble = BestNibble(sample, state);
        DecodeNibble(nibble, state);
        nibbles.push_back(nibble);
    }
    // At level 128 a zero nibble keeps the level and lowers the scale by one, so scale 3 needs
    // three of them. Once settled, one more zero fills an odd count without disturbing the state,
    // and the pairing below can rely on an even count.
    for (int guard = 0; state != State{} || nibbles.size() % 2 != 0; ++guard) {
        if (guard > 64) throw std::runtime_error("ADPCM state does not settle");
        uint8_t nibble = state.reference == 128 ? 0 : BestNibble(128, state);
        DecodeNibble(nibble, state);
        nibbles.push_back(nibble);
    }
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < nibbles.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>((nibbles[i] << 4) | nibbles[i + 1]));
    return bytes;
}

std::vector<uint8_t> Decode4(std::span<const uint8_t> bytes, State& state) {
    std::vector<uint8_t> samples;
    for (uint8_t byte : bytes) {
        samples.push_back(DecodeNibble(static_cast<uint8_t>(byte >> 4), state));
        samples.push_back(DecodeNibble(static_cast<uint8_t>(byte & 0x0F), state));
    }
    return samples;
}

} // namespace adpcm
