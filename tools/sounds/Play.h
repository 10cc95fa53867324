// What a sample file's blocks sound like when the card plays them, for previews and checks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct PlayedSound {
    std::vector<uint8_t> samples; // 8-bit unsigned, silences as 128
    double rateHz = 0;            // the rate of the first sound or silence
    int soundBlocks = 0, continuationBlocks = 0, formatBlocks = 0, silenceBlocks = 0;
    int repeatBlocks = 0, adpcmBlocks = 0, textBlocks = 0, markerBlocks = 0;
    // Where each sound (a sound block and its continuations) starts and ends in `samples`.
    std::vector<std::pair<size_t, size_t>> pieces;
};

// Walks the block stream (the file without its 26-byte header) as the card plays it; an
// endless repeat plays twice. Throws on a block that runs past the stream's end.
PlayedSound PlayBlocks(std::span<const uint8_t> blocks);

void WriteWav(const std::string& path, const std::vector<uint8_t>& samples, double rateHz);
