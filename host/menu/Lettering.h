// The menu's picture: 320 x 200 pixels of 0xRRGGBB, lettered in the content's own font and
// painted in the content's colours, whatever data folder the game runs on.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr int CanvasWidth = 320, CanvasHeight = 200;
using Rgb = uint32_t;

struct Canvas {
    std::vector<Rgb> pixels = std::vector<Rgb>(CanvasWidth * CanvasHeight, 0);
    Rgb& At(int x, int y) { return pixels[static_cast<size_t>(y) * CanvasWidth + x]; }
};

struct Glyph {
    int width = 0;
    std::vector<uint16_t> rows; // bit x set: ink in column x
};

struct Lettering {
    std::map<char32_t, Glyph> glyphs;
    static constexpr int LineHeight = 10; // capitals 7, descenders 2, one row apart
    int Width(const std::string& text) const;
    // Left to right from (x, y), the top of the capitals; clipped to the canvas.
    void Draw(Canvas& canvas, int x, int y, const std::string& text, Rgb colour) const;
};

// A font.txt: glyph blocks of '#' and '.' rows.
Lettering ParseLettering(const std::string& text);
const Lettering& MenuLettering();

// A colour of palette.txt by name: a `colour`, or point `shade` of a `ramp`'s control points
// (0 darkest); black when the palette has none of that name.
Rgb PaletteColour(const std::string& paletteText, const std::string& name, int shade = 0);
Rgb MenuColour(const std::string& name, int shade = 0);

// The VGA screen through its DAC (six bits a primary).
void PaintScreen(Canvas& canvas, const uint8_t* screen, const uint8_t* dac);
// Every pixel darkened to `percent` of itself.
void Dim(Canvas& canvas, int percent);
void FillBox(Canvas& canvas, int x, int y, int w, int h, Rgb colour);
void FrameBox(Canvas& canvas, int x, int y, int w, int h, Rgb colour);
