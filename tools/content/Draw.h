// Painting on pictures: dithered gradients, noise, bevelled panels and lettering.
#pragma once

#include <cstdint>

#include "tools/content/Font.h"
#include "tools/content/Formats.h"
#include "tools/content/PaletteSource.h"

// 0 <= value < 1, the 4 x 4 ordered-dither threshold of a pixel.
double Bayer(int x, int y);
// Step t (0..1) of a range, dithered between its two nearest colours.
uint8_t Dither(const ColourRange& range, double t, int x, int y);
// Smooth value noise in 0..1 and a sum of octaves of it.
double Noise(int seed, double x, double y);
double Fractal(int seed, double x, double y, int octaves);
// 0..1 from a hash of the position, for speckles.
double Hash(int seed, int x, int y);

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

void FillRect(Image& image, const Rect& r, uint8_t colour);
// Top (from) to bottom (to) of a range, dithered.
void VerticalGradient(Image& image, const Rect& r, const ColourRange& range, double from, double to);
// A disc lit from the top left through a range.
void ShadedDisc(Image& image, int cx, int cy, int radius, const ColourRange& range);

struct TextStyle {
    ColourRange fill; // lettering runs from its light end at the top to darker at the bottom
    int outline = -1; // -1: none
    int shadow = -1;  // drop shadow one pixel right and down (two at scale 2 and more)
    int scale = 1;
    bool bold = false;
    bool flat = false; // one colour: the middle of the fill range
};

int TextWidth(const Font& font, const std::string& text, const TextStyle& style);
void DrawText(Image& image, const Font& font, int x, int y, const std::string& text, const TextStyle& style);
