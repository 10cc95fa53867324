/*
 * Turns one sprite frame into a square PNG for each icon size. WriteIcons rejects an empty frame
 * before anything is drawn, and IconPixels relies on that because it divides by the frame's longer
 * side.
 */
#include "tools/content/Icon.h"

#include <algorithm>
#include <stdexcept>

#include "launcher/Png.h"

namespace fs = std::filesystem;

namespace {

constexpr int IconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The frame scaled by the largest whole factor that fits, centred; colour 0 is clear.
std::vector<uint8_t> IconPixels(const Image& frame, const PaletteBytes& colours, int size) {
    std::vector<uint8_t> rgba(size_t(size) * size * 4, 0);
    const int factor = std::max(1, size / std::max(frame.width, frame.height));
    // A 20x14 frame at size 48 gets factor 2, left 4 and top 10. A frame larger than the icon
    // keeps factor 1, and what sticks out is cut off.
    const int left = (size - frame.width * factor) / 2, top = (size - frame.height * factor) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Division rounds towards zero, so without this test the pixels just left of or above
            // the frame would repeat its first column or row.
            if (x < left || y < top) continue;
            const int fx = (x - left) / factor, fy = (y - top) / factor;
            if (!frame.Inside(fx, fy) || frame.At(fx, fy) == 0) continue;
            uint8_t* out = &rgba[(size_t(y) * size + x) * 4];
            for (int c = 0; c < 3; ++c) {
                const int v = colours[size_t(frame.At(fx, fy)) * 3 + c] & 0x3F;
                out[c] = uint8_t((v << 2) | (v >> 4));
            }
            out[3] = 255;
        }
    return rgba;
}

} // namespace

void WriteIcons(const fs::path& dir, const Image& frame, const PaletteBytes& colours) {
    if (frame.width <= 0 || frame.height <= 0) throw std::runtime_error("the icon's frame is empty");
    for (const int size : IconSizes) {
        const fs::path folder = dir / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        fs::create_directories(folder);
        const std::string path = (folder / "pibbets.png").string();
        if (!WritePngRgba(path, size, size, IconPixels(frame, colours, size)))
            throw std::runtime_error("cannot write " + path);
    }
}
