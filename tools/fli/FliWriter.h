// Writes FLI animations of 320 x 200 frames with 256 colours of 64 levels: the file the
// game's player reads, built from whole frames or, for tests, from chunks put together by hand.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

constexpr int FliWidth = 320;
constexpr int FliHeight = 200;
constexpr size_t FliPixels = FliWidth * FliHeight;

using FliPalette = std::array<uint8_t, 768>; // red, green, blue per colour, each 0..63

struct FliFrame {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(FliPixels); // row by row
    FliPalette palette{};
};

struct FliChunk {
    uint16_t type = 0;
    std::vector<uint8_t> data; // without the chunk's 6-byte header
};

// The whole file: the first frame as its colour table and byte runs (or a copy when that is
// smaller), each later frame as what changed since the one before, and a closing frame
// that turns the last back into the first. Throws std::invalid_argument for no frames, a
// frame that is not 320 x 200 or a colour level above 63.
std::vector<uint8_t> EncodeFli(const std::vector<FliFrame>& frames, uint16_t speed);

// The pieces, for files made by hand; pictures of another size than 320 x 200 are refused
// as above.
std::vector<uint8_t> FliFileBytes(uint16_t frameCount, uint16_t speed, const std::vector<std::vector<uint8_t>>& frames);
std::vector<uint8_t> FliFrameBytes(const std::vector<FliChunk>& chunks);
FliChunk FliColourTable(const FliPalette& palette);
// The changed colours only; nothing when no colour changed.
std::optional<FliChunk> FliColourChanges(const FliPalette& previous, const FliPalette& palette);
FliChunk FliByteRun(const std::vector<uint8_t>& pixels);
// The lines from the first to the last changed one; nothing when no pixel changed.
std::optional<FliChunk> FliLineDelta(const std::vector<uint8_t>& previous, const std::vector<uint8_t>& pixels);
FliChunk FliCopy(const std::vector<uint8_t>& pixels);
FliChunk FliBlack();
