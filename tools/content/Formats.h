// The game's file formats as the content compiler writes them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// 256 entries of red, green, blue in the DAC's 6-bit units.
using PaletteBytes = std::array<uint8_t, 768>;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // row-major palette indexes, 0 transparent where overlaid

    Image() = default;
    Image(int w, int h, uint8_t colour = 0) : width(w), height(h), pixels(size_t(w) * h, colour) {}
    uint8_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    void Put(int x, int y, uint8_t c) {
        if (Inside(x, y)) pixels[size_t(y) * width + x] = c;
    }
};

// A PCX picture with one 8-bit plane, no padded lines and the 8-bit palette tail.
// The reader takes the line length from the width, so the width must be even.
std::vector<uint8_t> EncodePcx(const Image& image, const PaletteBytes& palette);
// Frame records of width, height, a reserved byte, pixel count minus one and the pixels.
std::vector<uint8_t> EncodeSpriteSet(const std::vector<Image>& frames);
std::vector<uint8_t> EncodePaletteFile(const PaletteBytes& palette);

// Writes the bytes; throws with the file's name when it cannot.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
