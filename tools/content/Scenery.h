// Generators for scenery and surfaces, all lit from the top left.
#pragma once

#include <string>

#include "tools/content/Draw.h"

// Mountains or hills: a fractal skyline at baseY - amp, filled to the bottom of the rectangle.
void DrawRidge(Image& image, int seed, const Rect& area, int amp, double scale, const ColourRange& range, double light);
void DrawClouds(Image& image, int seed, const Rect& area, const ColourRange& range, double cover);
void DrawStars(Image& image, int seed, int count, const Rect& area, const GamePaletteSource& palette);
void DrawTrees(Image& image, int seed, int count, const Rect& area, const ColourRange& range);
// Pointed shards standing up from the bottom of the rectangle, or hanging from its top.
void DrawSpikes(Image& image, int seed, int count, const Rect& area, const ColourRange& range, bool down);
// Surfaces by name: rock, earth, brick, metal, wood, grass, water, lava, stone, crystal.
void DrawTexture(Image& image, const std::string& kind, int seed, const Rect& area, const GamePaletteSource& palette);
// Moves each pixel `steps` along its own colour range (positive lighter), kept inside it.
void ShadeArea(Image& image, const Rect& area, int steps, const GamePaletteSource& palette);
// Raised edges: light on the top and left, dark on the bottom and right, a dark outline round it.
void Bevel(Image& image, const Rect& area, int width, const GamePaletteSource& palette);
