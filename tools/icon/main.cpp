// pibbets-icon DATA OUT: the program's icon, the Leader's first frame from the built sprite
// set in the game's palette, as OUT/<size>x<size>/pibbets.png for the usual icon sizes.
// Without the sprite set (no content built yet) it writes nothing and says so.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "launcher/Png.h"
#include "platform/Machine.h"
#include "platform/Memory.h"
#include "video/Pictures.h"
#include "video/Sprites.h"

namespace fs = std::filesystem;

namespace {

constexpr int IconSizes[] = {32, 48, 64, 128, 256};

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which main takes as content not yet
    // built.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The frame scaled by the largest whole factor that fits, centred; colour 0 is transparent.
std::vector<uint8_t> IconPixels(const SpriteFrame& frame, const Palette& palette, int size) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
    // A 24 x 20 frame in a 64 icon gets factor 2 and is drawn 48 x 40 from (8, 12). The factor
    // never drops below 1, so a frame 40 wide in a 32 icon has left = -4 and loses 4 columns at
    // either side.
    const int factor = std::max(1, size / std::max<int>(frame.width, frame.height));
    const int left = (size - frame.width * factor) / 2, top = (size - frame.height * factor) / 2;
    const uint32_t pixels = frame.pixels.Linear();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int fx = (x - left) / factor, fy = (y - top) / factor;
            // The tests against left and top are needed because division rounds towards zero: with
            // factor 2, the pixel just left of the frame would otherwise give column 0.
            if (x < left || y < top || fx >= frame.width || fy >= frame.height) continue;
            const uint8_t colour = PeekByte(pixels + static_cast<uint32_t>(fy * frame.width + fx));
            if (colour == 0) continue;
            uint8_t* out = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            for (int c = 0; c < 3; ++c) {
                const int v = palette[colour * 3 + c] & 0x3F;
                // Widens 6 bits to 8 by repeating the top bits below, so 63 becomes 255 and not
                // 252.
                out[c] = static_cast<uint8_t>((v << 2) | (v >> 4));
            }
            out[3] = 255;
        }
    return rgba;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pibbets-icon DATA-DIR OUT-DIR\n");
        return 64;
    }
    const fs::path data = argv[1], out = argv[2];
    fs::create_directories(out);
    const auto sprites = ReadAll(data / "GPibbet.Spr"), colours = ReadAll(data / "Pibbets.pal");
    ResetMachine({});
    SpriteSet frames(1);
    Palette palette{};
    // Missing content is no failure: the program ends with 0, and only a bad frame or a failed
    // write gives 1.
    if (sprites.empty() || colours.empty() || LoadSpriteSetBytes(sprites, frames) == 0) {
        std::printf("pibbets-icon: no Leader sprite set in %s yet; no icon made\n", data.c_str());
        return 0;
    }
    ReadPaletteBytes(colours, palette);
    const SpriteFrame& frame = frames[0];
    // A frame of 0 x 0 would make IconPixels divide by zero. The upper bound is the largest icon
    // size, so that icon at least shows the whole frame.
    if (frame.width == 0 || frame.height == 0 || frame.width > 256 || frame.height > 256) {
        std::fprintf(stderr, "pibbets-icon: the Leader's first frame is %ux%u\n", frame.width, frame.height);
        return 1;
    }
    for (const int size : IconSizes) {
        // The icons lie one folder below their size, as in OUT/32x32/apps/pibbets.png.
        const fs::path dir = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        fs::create_directories(dir);
        if (!WritePngRgba((dir / "pibbets.png").string(), size, size, IconPixels(frame, palette, size))) {
            std::fprintf(stderr, "pibbets-icon: cannot write %s\n", (dir / "pibbets.png").c_str());
            return 1;
        }
    }
    return 0;
}
