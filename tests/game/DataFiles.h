// Writers for the game's picture and sprite-set files, for fixtures written by the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// A 320 x 200 PCX picture; every palette entry is paletteValue (as 8-bit values).
inline std::vector<uint8_t> PcxFile(const std::function<uint8_t(int x, int y)>& pixel, uint8_t paletteValue = 0) {
    std::vector<uint8_t> file(128, 0);
    file[0] = 10;
    file[1] = 5;
    file[2] = 1;
    file[3] = 8;
    file[8] = 319 & 0xFF;
    file[9] = 319 >> 8;
    file[10] = 199;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320;) {
            const uint8_t value = pixel(x, y);
            int run = 1;
            while (x + run < 320 && run < 63 && pixel(x + run, y) == value) ++run;
            // A byte of 0xC0 or more is read as a run count, so even a lone pixel of such a value
            // needs a count of 1 in front: 0xC5 becomes 0xC1 0xC5. The count has six bits, hence
            // the limit of 63.
            if (run > 1 || value >= 0xC0) file.push_back(static_cast<uint8_t>(0xC0 | run));
            file.push_back(value);
            x += run;
        }
    }
    file.push_back(12);
    file.insert(file.end(), 768, paletteValue);
    return file;
}

struct SprFrame {
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t colour = 0; // every pixel
};

inline std::vector<uint8_t> SprFile(const std::vector<SprFrame>& frames) {
    std::vector<uint8_t> file;
    auto word = [&](uint16_t w) {
        file.push_back(static_cast<uint8_t>(w));
        file.push_back(static_cast<uint8_t>(w >> 8));
    };
    for (const SprFrame& f : frames) {
        word(f.width);
        word(f.height);
        file.push_back(0);
        // Stored as the area less one, low byte first like the sizes: 4 x 3 gives 11. A default
        // frame of 0 x 0 wraps to 65535 here and is followed by no pixels.
        word(static_cast<uint16_t>(f.width * f.height - 1));
        file.insert(file.end(), size_t{f.width} * f.height, f.colour);
    }
    return file;
}
