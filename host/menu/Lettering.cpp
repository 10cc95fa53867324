/*
 * Turns the font text into one bitmap per code point and copies its ink to the canvas pixel by
 * pixel. Glyph names and drawn text go through the same UTF-8 decoder, so both arrive at the same
 * map key. Colours come from the palette text or the DAC, and both are widened from six bits to
 * eight. PaintScreen overwrites the whole canvas, so dimming, boxes and letters have to follow it.
 */
#include "host/menu/Lettering.h"

#include <algorithm>
#include <sstream>

#include "host/menu/MenuContent.h"

namespace {

// The next code point of UTF-8 text; a stray byte stands for itself.
char32_t NextCodePoint(const std::string& text, size_t& at) {
    // char may be signed; without the cast, bytes from 0x80 up would compare as negative below.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at++);
    int more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    // The mask keeps the payload bits of the lead byte. For C3 A9, 0xC3 & 0x1F gives 3, then 3 <<
    // 6 | 0x29 gives 0xE9.
    char32_t code = more == 0 ? first : first & (0x3F >> more);
    // A sequence cut short ends early, and the byte that broke it starts the next code point.
    for (; more > 0 && at < text.size() && (byte(at) & 0xC0) == 0x80; --more) code = (code << 6) | (byte(at++) & 0x3F);
    return code;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

} // namespace

Lettering ParseLettering(const std::string& text) {
    Lettering lettering;
    std::istringstream lines(text);
    // The block being filled, or null outside one. Map nodes don't move, so it stays valid as
    // glyphs are added.
    Glyph* glyph = nullptr;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("glyph ", 0) == 0) {
            const std::string name = line.substr(6);
            size_t at = 0;
            const char32_t code = name == "space" ? U' ' : NextCodePoint(name, at);
            // A name that comes twice starts afresh: the later block replaces the earlier.
            glyph = &lettering.glyphs[code];
            *glyph = Glyph{};
            continue;
        }
        // An empty line closes the block; a line with other characters is skipped and leaves it
        // open.
        if (!glyph || line.empty() || line.find_first_not_of("#.") != std::string::npos) {
            glyph = line.empty() ? nullptr : glyph;
            continue;
        }
        glyph->width = std::max(glyph->width, static_cast<int>(line.size()));
        // Bit 0 is the leftmost column, so "#..#" becomes 1 + 8 = 9.
        uint16_t bits = 0;
        for (size_t x = 0; x < line.size() && x < 16; ++x)
            if (line[x] == '#') bits = static_cast<uint16_t>(bits | (1u << x));
        glyph->rows.push_back(bits);
    }
    return lettering;
}

const Lettering& MenuLettering() {
    // Parsed once, at the first call; the reference holds until the program exits.
    static const Lettering lettering = ParseLettering(MenuFontText);
    return lettering;
}

// Each glyph counts one column of gap, and the last gap is taken off: two glyphs of width 5 give 6
// + 6 - 1 = 11. Empty text gives 0.
int Lettering::Width(const std::string& text) const {
    int width = 0;
    for (size_t at = 0; at < text.size();) {
        const auto found = glyphs.find(NextCodePoint(text, at));
        width += (found == glyphs.end() ? 3 : found->second.width) + 1;
    }
    return std::max(0, width - 1);
}

void Lettering::Draw(Canvas& canvas, int x, int y, const std::string& text, Rgb colour) const {
    for (size_t at = 0; at < text.size();) {
        const auto found = glyphs.find(NextCodePoint(text, at));
        if (found == glyphs.end()) {
            // The same advance as in Width, 3 and a gap, so that measured and drawn text agree.
            x += 4;
            continue;
        }
        const Glyph& g = found->second;
        for (size_t row = 0; row < g.rows.size(); ++row)
            for (int col = 0; col < g.width; ++col) {
                const int px = x + col, py = y + static_cast<int>(row);
                // At checks no bounds, so each pixel is tested here.
                if ((g.rows[row] >> col & 1) && px >= 0 && py >= 0 && px < CanvasWidth && py < CanvasHeight)
                    canvas.At(px, py) = colour;
            }
        x += g.width + 1;
    }
}

Rgb PaletteColour(const std::string& paletteText, const std::string& name, int shade) {
    std::istringstream lines(paletteText);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> w = Words(line.substr(0, line.find('#')));
        // colour NAME INDEX R G B; ramp NAME FIRST COUNT then R G B for each control point
        const size_t first = w.size() >= 6 && w[0] == "colour" ? 3 : w.size() >= 7 && w[0] == "ramp" ? 4 : 0;
        // The test for 0 must come first: a blank line has no w[1].
        if (first == 0 || w[1] != name) continue;
        // Counted from the words present, not from COUNT. A ramp of 13 words has (13 - 4) / 3 = 3
        // points, so shade 5 is held to point 2, at word 10.
        const size_t points = (w.size() - first) / 3;
        const size_t p = first + 3 * std::min<size_t>(static_cast<size_t>(std::max(shade, 0)), points - 1);
        Rgb rgb = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int v = std::clamp(std::stoi(w[p + c]), 0, 63);
            // Repeating the top two bits below stretches the range fully: 63 becomes 255, 32
            // becomes 130.
            rgb = rgb << 8 | static_cast<Rgb>((v << 2) | (v >> 4));
        }
        return rgb;
    }
    return 0;
}

Rgb MenuColour(const std::string& name, int shade) { return PaletteColour(MenuPaletteText, name, shade); }

// Reads 768 bytes of dac and one byte of screen for each canvas pixel.
void PaintScreen(Canvas& canvas, const uint8_t* screen, const uint8_t* dac) {
    std::array<Rgb, 256> colours{};
    for (size_t i = 0; i < colours.size(); ++i)
        for (size_t c = 0; c < 3; ++c) {
            const Rgb v = dac[i * 3 + c] & 0x3Fu;
            colours[i] = colours[i] << 8 | (v << 2) | (v >> 4);
        }
    for (size_t i = 0; i < canvas.pixels.size(); ++i) canvas.pixels[i] = colours[screen[i]];
}

// Each primary is scaled apart, rounding down: 255 at 50 becomes 127. Above 100 a primary could
// pass 255 and spill into its neighbour.
void Dim(Canvas& canvas, int percent) {
    for (Rgb& p : canvas.pixels) {
        Rgb out = 0;
        for (int shift = 16; shift >= 0; shift -= 8)
            out = out << 8 | (((p >> shift) & 0xFF) * static_cast<Rgb>(percent) / 100);
        p = out;
    }
}

// Clipped before the loops: x = -5 with w = 10 paints columns 0 to 4. A width or height of 0 or
// less paints nothing.
void FillBox(Canvas& canvas, int x, int y, int w, int h, Rgb colour) {
    for (int py = std::max(y, 0); py < std::min(y + h, CanvasHeight); ++py)
        for (int px = std::max(x, 0); px < std::min(x + w, CanvasWidth); ++px) canvas.At(px, py) = colour;
}

// The one-pixel edges lie inside the box, so it covers the same area as FillBox with the same
// arguments.
void FrameBox(Canvas& canvas, int x, int y, int w, int h, Rgb colour) {
    FillBox(canvas, x, y, w, 1, colour);
    FillBox(canvas, x, y + h - 1, w, 1, colour);
    FillBox(canvas, x, y, 1, h, colour);
    FillBox(canvas, x + w - 1, y, 1, h, colour);
}
