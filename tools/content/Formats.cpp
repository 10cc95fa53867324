/*
 * Builds the game's files as byte vectors in memory and leaves writing them to a separate step.
 * Every 16-bit number goes out low byte first. The PCX encoder widens the 6-bit palette to 8 bits,
 * while the palette file keeps the 6-bit values as they are.
 */
#include "tools/content/Formats.h"

#include <fstream>
#include <stdexcept>

namespace {

void Put16(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// The two top bits of a byte mark a count, which leaves six bits and so a run of at most 63. Five
// bytes of 7 become C5 07, and a lone C8 becomes C1 C8.
void EncodeLine(std::vector<uint8_t>& out, const uint8_t* line, int width) {
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < 63 && line[x + run] == line[x]) ++run;
        // A single value below 0xC0 stands for itself; anything else needs a count byte.
        if (run > 1 || line[x] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
        out.push_back(line[x]);
        x += run;
    }
}

} // namespace

std::vector<uint8_t> EncodePcx(const Image& image, const PaletteBytes& palette) {
    if (image.width <= 0 || image.height <= 0 || image.width % 2 != 0)
        throw std::runtime_error("a picture needs an even width and some rows");
    std::vector<uint8_t> out = {10, 5, 1, 8};
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, image.width - 1);
    Put16(out, image.height - 1);
    Put16(out, 320); // resolution
    Put16(out, 200);
    // Sixteen bytes are written so far; growing to 65 puts the plane count at its fixed offset.
    out.resize(65, 0);       // the 16-colour palette and the reserved byte stay empty
    out.push_back(1);        // planes
    Put16(out, image.width); // bytes per line: exactly the width, no padding
    Put16(out, 1);           // colour palette
    out.resize(128, 0);
    for (int y = 0; y < image.height; ++y) EncodeLine(out, &image.pixels[size_t(y) * image.width], image.width);
    out.push_back(12);
    // Repeating the top bits at the bottom maps 0 to 0 and 63 to 255.
    for (uint8_t v : palette) out.push_back(static_cast<uint8_t>((v << 2) | (v >> 4)));
    return out;
}

std::vector<uint8_t> EncodeSpriteSet(const std::vector<Image>& frames) {
    std::vector<uint8_t> out;
    for (const Image& frame : frames) {
        Put16(out, frame.width);
        Put16(out, frame.height);
        out.push_back(0);
        // Less one, so that 65536 pixels still fit 16 bits; a 16x16 frame stores 255.
        Put16(out, frame.width * frame.height - 1);
        out.insert(out.end(), frame.pixels.begin(), frame.pixels.end());
    }
    return out;
}

std::vector<uint8_t> EncodePaletteFile(const PaletteBytes& palette) {
    return std::vector<uint8_t>(palette.begin(), palette.end());
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}
