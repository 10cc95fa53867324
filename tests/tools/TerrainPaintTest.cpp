// The terrain painter on maps of its own: whatever the shapes, ground is never see-through and
// air never painted over, for every kind next to every other and in runs one pixel thin.
#include <filesystem>
#include <gtest/gtest.h>

#include "tests/tools/ExitDoorway.h"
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
            const auto at = [&](int px, int py) { return map.Inside(px, py) ? map.At(px, py) : uint8_t(0); };
            const bool clear = IsClearAir(c) && !OverExit(at, x, y);
            if ((Solid(c) && p == 0) || (clear && p != 0)) {
                if (++wrong <= 5)
                    ADD_FAILURE() << "kind " << int{c} << " at " << x << "," << y << " painted " << int{p};
            }
        }
    EXPECT_EQ(wrong, 0);
}

// The doorway stands in the air over the exit and nowhere else: not over the ground beside
// it, not through a ceiling, and not at all where the ceiling leaves too little room.
TEST(TerrainPaint, AnExitGetsADoorwayInTheAirAboveItWhereThereIsRoom) {
    const GamePaletteSource palette =
        ReadPaletteSource(std::filesystem::path(PIBBETS_SOURCE_DIR) / "content/palette.txt");
    Image map(320, 200);
    Fill(map, 0, 150, 320, 10, TerrainRock);
    Fill(map, 20, 146, 14, 4, TerrainExit); // open sky above
    Fill(map, 80, 146, 14, 4, TerrainExit); // a ceiling 12 rows up: a door without its sign
    Fill(map, 70, 130, 40, 4, TerrainRock);
    Fill(map, 140, 146, 14, 4, TerrainExit); // a ceiling 5 rows up: no room for a door
    Fill(map, 130, 137, 40, 4, TerrainRock);
    Fill(map, 200, 146, 32, 4, TerrainExit); // wide: two doors
    const Image picture = PaintTerrain(map, palette, 5);
    const auto painted = [&](int x0, int x1, int y) {
        int n = 0;
        for (int x = x0; x <= x1; ++x) n += picture.At(x, y) != 0;
        return n;
    };
    EXPECT_EQ(painted(20, 33, 145), 14); // posts and the light between them
    EXPECT_EQ(painted(20, 33, 132), 14); // the lintel, 14 rows up
    EXPECT_EQ(painted(20, 33, 128), 10); // the sign over it
    EXPECT_EQ(painted(0, 19, 140), 0);   // nothing beside the exit
    EXPECT_EQ(painted(34, 60, 140), 0);
    EXPECT_EQ(painted(20, 33, 125), 0);                              // nor above the sign
    EXPECT_EQ(painted(80, 93, 140), 14);                             // under the ceiling the door is lower
    EXPECT_EQ(painted(80, 93, 134), 14);                             // right up to it
    EXPECT_EQ(painted(140, 153, 143), 0);                            // too low for any door
    EXPECT_EQ(picture.At(200 + 15, 140), palette.Colour("outline")); // where the two doors meet
    EXPECT_EQ(picture.At(200 + 16, 140), palette.Colour("outline"));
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
