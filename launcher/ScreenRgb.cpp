/*
 * Looks each screen byte up in a table of 256 colours made from the DAC and returns packed RGB.
 */
#include "launcher/Png.h"

#include "platform/Vga.h"

std::vector<uint8_t> ScreenToRgb(const uint8_t* screen, const uint8_t* dac) {
    uint8_t colours[256][3];
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) {
            const uint8_t v = dac[i * 3 + c] & 0x3F;
            // The top bits fill the low ones, so 63 becomes 255, not 252.
            colours[i][c] = static_cast<uint8_t>((v << 2) | (v >> 4));
        }
    std::vector<uint8_t> rgb(ScreenBytes * 3);
    for (uint32_t p = 0; p < ScreenBytes; ++p)
        for (int c = 0; c < 3; ++c) rgb[p * 3 + c] = colours[screen[p]][c];
    return rgb;
}
