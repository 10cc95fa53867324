// The help legend's pictures of the kinds of ground, painted as the levels paint them.
#include <algorithm>

#include "tools/content/Level.h"
#include "tools/content/Source.h"
#include "tools/content/Terrain.h"

Image TerrainSwatch(const std::string& kind, int w, int h, const GamePaletteSource& palette) {
    const bool built = kind == "bridge";
    const int code = TerrainKindNamed(built ? "bridge-air" : kind);
    if (code < 0 || code == TerrainAir) throw ContentError("no kind of ground called " + kind);
    Image map(w, h);
    const auto fill = [&map](int x0, int y0, int x1, int y1, int c) {
        for (int y = std::max(0, y0); y < std::min(map.height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(map.width, x1); ++x) map.Put(x, y, uint8_t(c));
    };
    switch (code) {
    case TerrainWater:
    case TerrainLava: // in a rock basin
        fill(0, 3, w, h, TerrainRock), fill(3, 5, w - 3, h - 3, code);
        break;
    case TerrainTurf: fill(0, 4, w, h, TerrainRock), fill(0, 4, w, 8, code); break;
    case TerrainPlanks: // a shelf
        fill(0, 5, w, 13, code);
        break;
    case TerrainWall: fill(0, h - 3, w, h, TerrainRock), fill(5, 0, w - 5, h - 3, code); break;
    case TerrainWallSwitch:
    case TerrainBridgeSwitch: fill(0, h - 5, w, h, TerrainRock), fill(3, h - 8, w - 3, h - 5, code); break;
    case TerrainExit: // low in the floor, with room above for its doorway
        fill(0, h - 4, w, h, TerrainRock), fill(3, h - 6, w - 3, h - 4, code);
        break;
    case TerrainLift: fill(0, h - 3, w, h, TerrainRock), fill(w / 2 - 6, 0, w / 2 + 6, h - 3, code); break;
    case TerrainBridgeAir: // over a gap between two ledges
        fill(0, 7, 4, h, TerrainRock), fill(w - 4, 7, w, h, TerrainRock), fill(4, 7, w - 4, 10, code);
        break;
    case TerrainSoftAir: fill(1, 1, w - 1, h - 1, code); break;
    default: fill(0, 3, w, h, code);
    }
    Image swatch = PaintTerrain(map, palette, 7);
    if (built) // the game paints every bridge pixel one colour
        for (int y = 7; y < 10; ++y)
            for (int x = 4; x < w - 4; ++x) swatch.Put(x, y, uint8_t(palette.Colour("plank")));
    return swatch;
}
