// The painting of terrain maps, shared by the level pictures and the help's legend.
#pragma once

#include <string>

#include "tools/content/Draw.h"

// The ground of a terrain map (its colours as the game reads them) painted over colour 0,
// which stays wherever the map is air, from row firstRow down.
Image PaintTerrain(const Image& terrain, const GamePaletteSource& palette, int seed, int firstRow = 0);

// A kind of ground by its level-source name (or "bridge", one the builder laid) as it looks in
// a level, w x h, with the rock or air round it that it is seen against.
Image TerrainSwatch(const std::string& kind, int w, int h, const GamePaletteSource& palette);
