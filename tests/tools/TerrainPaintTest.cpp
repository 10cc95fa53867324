// The terrain painter on maps of its own: whatever the shapes, ground is never see-through and
// air never painted over, for every kind next to every other and in runs one pixel thin.
#include <filesystem>
#include <gtest/gtest.h>

#include "tools/content/Level.h"
#include "tools/content/Source.h"
#include "tools/content/Terrain.h"

namespace {

const std::vector<uint8_t> Kinds = {TerrainExit,         TerrainBridgeAir,  TerrainLift,  TerrainTurf,   TerrainStone,
                                    TerrainPlanks,       TerrainWallSwitch, TerrainEarth, TerrainRock,   TerrainWater,
                                    TerrainBridgeSwitch, TerrainWall,       TerrainLava,  TerrainSoftAir};

bool Solid(uint8_t c) { return c >= TerrainTurf && c <= TerrainLava; }

void Fill(Image& map, int x, int y, int w, int h, uint8_t c) {
    for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + w; ++px) map.Put(px, py, c);
}

TEST(TerrainPaint, GroundIsOpaqueAndAirAndMarkersStayClearInEveryArrangement) {
    const GamePaletteSource palette =
        ReadPaletteSource(std::filesystem::path(PIBBETS_SOURCE_DIR) / "content/palette.txt");
    Image map(320, 200);
    const int n = int(Kinds.size());
    for (int i = 0; i < n; ++i) {
        Fill(map, i * 22, 20, 20, 30, Kinds[size_t(i)]);            // alone, with air round it
        Fill(map, i * 22, 60, 20, 1, Kinds[size_t(i)]);             // one row high
        Fill(map, i * 22 + 10, 70, 1, 20, Kinds[size_t(i)]);        // one column wide
        Fill(map, i * 22, 100, 22, 15, Kinds[size_t(i)]);           // beside the next kind
        Fill(map, i * 22, 115, 22, 15, Kinds[size_t((i + 1) % n)]); // and under another
        Fill(map, i * 22 + 4, 140, 14, 6, Kinds[size_t(i)]);        // an exit's size, on rock
        Fill(map, i * 22, 146, 22, 4, TerrainRock);
    }
    for (int k = 0; k < 6; ++k) map.Put(30 + k * 40, 139, uint8_t(TerrainFirstMarker + k));
    const Image picture = PaintTerrain(map, palette, 5);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t c = map.At(x, y), p = picture.At(x, y);
            const bool clear = c == TerrainAir || (c >= TerrainFirstMarker && c < TerrainFirstMarker + 6);
            if ((Solid(c) && p == 0) || (clear && p != 0)) {
                if (++wrong <= 5)
                    ADD_FAILURE() << "kind " << int{c} << " at " << x << "," << y << " painted " << int{p};
            }
        }
    EXPECT_EQ(wrong, 0);
}

TEST(TerrainPaint, TheLegendsBridgeIsPaintedAsTheGameLaysOne) {
    const GamePaletteSource palette =
        ReadPaletteSource(std::filesystem::path(PIBBETS_SOURCE_DIR) / "content/palette.txt");
    const Image bridge = TerrainSwatch("bridge", 20, 16, palette);
    EXPECT_EQ(bridge.At(10, 8), palette.Colour("plank"));
    const Image hidden = TerrainSwatch("bridge-air", 20, 16, palette);
    EXPECT_NE(hidden.At(9, 7), palette.Colour("plank"));
    EXPECT_EQ(hidden.At(10, 8), 0); // see-through until the plate is worked
    EXPECT_THROW(TerrainSwatch("air", 20, 16, palette), ContentError);
}

} // namespace
