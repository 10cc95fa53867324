// Sprite sets and the six blitters.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Memory.h"
#include "video/Video.h"

struct SpriteFrame {
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t reserved = 0;
    FarPtr pixels;
    uint16_t blockSize = 0;
    bool operator==(const SpriteFrame&) const = default;
};

// The frames of one file; its size is the set's capacity.
using SpriteSet = std::vector<SpriteFrame>;

struct ColourSet {
    std::array<uint8_t, 32> bits{};
    bool Contains(uint8_t colour) const { return (bits[colour >> 3] >> (colour & 7)) & 1; }
    void Add(uint8_t colour) { bits[colour >> 3] = static_cast<uint8_t>(bits[colour >> 3] | (1u << (colour & 7))); }
    bool operator==(const ColourSet&) const = default;
};

// Reads frame records in file order up to the end of the file or the set's capacity;
// any failure is one BEL on standard output. Returns the count of records read.
uint16_t LoadSpriteSet(const std::string& name, SpriteSet& frames);
// The same on a file's bytes.
uint16_t LoadSpriteSetBytes(const std::vector<uint8_t>& file, SpriteSet& frames);
void FreeSpriteSet(SpriteSet& frames, uint16_t count);

void DrawSprite(int16_t x, int16_t y, const SpriteFrame& frame, PageHandle page);
void DrawSpriteClipped(int16_t x, int16_t y, const SpriteFrame& frame, PageHandle page);
void DrawSpriteOpaque(int16_t x, int16_t y, const SpriteFrame& frame, PageHandle page);
void StampSpriteInSet(int16_t x, int16_t y, uint8_t colour, const ColourSet& colourSet, const SpriteFrame& frame,
                      PageHandle testPage, PageHandle destPage);
void StampSpriteInRange(int16_t x, int16_t y, uint8_t colour, uint8_t maxColour, uint8_t extraColour,
                        const SpriteFrame& frame, PageHandle testPage, PageHandle destPage);
void CopyThroughSpriteInSet(int16_t x, int16_t y, const ColourSet& colourSet, const SpriteFrame& frame,
                            PageHandle testPage, PageHandle sourcePage, PageHandle destPage);
