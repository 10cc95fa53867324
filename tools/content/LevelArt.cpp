// The level's picture, painted from its terrain map so that the player sees what the
// creatures feel: one surface per kind of ground, lit from the top left.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

#include "tools/content/Level.h"
#include "tools/content/Scenery.h"

namespace {

using Painter = std::function<uint8_t(int x, int y, int depth)>;

bool Open(uint8_t c) {
    return c <= TerrainLift || c == TerrainSoftAir || (c >= TerrainFirstMarker && c < TerrainFirstMarker + 6);
}

Image Surface(const char* name, int seed, const GamePaletteSource& palette) {
    Image surface(320, 200);
    DrawTexture(surface, name, seed, {0, 0, 320, 200}, palette);
    return surface;
}

// A switch plate: machined metal with a coloured band along its top.
Painter Plate(const Image& metal, ColourRange band) {
    return [&metal, band](int x, int y, int depth) {
        return depth < 2 ? uint8_t(band.At(depth == 0 ? 13 : 9)) : metal.At(x, y);
    };
}

std::map<uint8_t, Painter> Painters(const std::map<std::string, Image>& s, const GamePaletteSource& p, int seed) {
    const ColourRange gold = p.Range("gold"), violet = p.Range("violet"), haze = p.Range("haze"),
                      grass = p.Range("grass");
    const auto from = [&s](const char* name) {
        return [&img = s.at(name)](int x, int y, int) { return img.At(x, y); };
    };
    return {
        {TerrainExit, [gold](int x, int y,
                             int depth) { return Dither(gold, 0.95 - depth * 0.07 + ((x + y) % 5 == 0) * 0.1, x, y); }},
        {TerrainBridgeAir, [](int x, int, int depth) { return uint8_t(depth == 0 && x % 4 == 0 ? 16 + 3 : 0); }},
        {TerrainLift,
         [violet](int x, int y, int) {
             const bool chevron = (y + (x % 12 < 6 ? x % 6 : 5 - x % 6)) % 9 == 0;
             return chevron ? uint8_t(violet.At(14)) : (x + y) % 2 ? uint8_t(0) : uint8_t(violet.At(7 + x % 3));
         }},
        {TerrainTurf,
         [&s, grass](int x, int y, int depth) {
             return depth < 3 ? uint8_t(grass.At(12 - depth * 3 + (x * 7 + y) % 3)) : s.at("stone").At(x, y);
         }},
        {TerrainStone, from("stone")},
        {TerrainPlanks,
         [&s, wood = p.Range("wood")](int x, int y, int) {
             return x % 12 == 0 ? uint8_t(wood.At(2)) : s.at("wood").At(x, y); // seams between the boards
         }},
        {TerrainWallSwitch, Plate(s.at("metal"), p.Range("dusk"))},
        {TerrainEarth, from("earth")},
        {TerrainRock, from("rock")},
        {TerrainWater, from("water")},
        {TerrainBridgeSwitch, Plate(s.at("metal"), p.Range("water"))},
        {TerrainWall, from("brick")},
        {TerrainLava, from("lava")},
        {TerrainSoftAir,
         [haze, seed](int x, int y, int) {
             // wisps of mist, thin enough to see the background through
             const double v = Fractal(seed, x / 14.0, y / 9.0, 3);
             return v > 0.62 || (v > 0.45 && (x + y) % 2 == 0) ? Dither(haze, 0.3 + v * 0.6, x, y) : uint8_t(0);
         }},
    };
}

// Lit top edges, shaded bottom and right edges: the shapes read at a glance.
void LightEdges(Image& picture, const Image& terrain, const GamePaletteSource& palette) {
    const Image before = picture;
    for (int y = 13; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t c = terrain.At(x, y);
            if (Open(c) || before.At(x, y) == 0) continue;
            const auto open = [&](int dx, int dy) {
                return !terrain.Inside(x + dx, y + dy) ? false : Open(terrain.At(x + dx, y + dy));
            };
            int steps = 0;
            if (open(0, -1)) steps += 4;
            else if (open(0, -2)) steps += 2;
            if (open(-1, 0)) steps += 2;
            if (open(0, 1)) steps -= 4;
            if (open(1, 0)) steps -= 3;
            if (steps) ShadeArea(picture, {x, y, 1, 1}, steps, palette);
        }
}

// A gold rim on the ground round every exit, so the way out catches the eye.
void FrameExits(Image& picture, const Image& terrain, const GamePaletteSource& palette) {
    const ColourRange gold = palette.Range("gold");
    for (int y = 13; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            if (Open(terrain.At(x, y)) || picture.At(x, y) == 0) continue;
            int near = 3;
            for (int dy = -2; dy <= 0; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (terrain.Inside(x + dx, y + dy) && terrain.At(x + dx, y + dy) == TerrainExit)
                        near = std::min(near, std::max(std::abs(dx), -dy));
            if (near < 3) picture.Put(x, y, uint8_t(gold.At(near == 0 ? 4 : near == 1 ? 8 : 5)));
        }
}

void StatusBar(Image& picture, const LevelSource& level, const ContentLibrary& library) {
    const GamePaletteSource& p = library.palette;
    VerticalGradient(picture, {0, 0, 320, 13}, p.Range("metal"), 0.55, 0.2);
    Bevel(picture, {1, 1, 318, 11}, 1, p);
    for (int x = 0; x < 320; ++x) picture.Put(x, 12, uint8_t(p.Colour("outline")));
    for (const Rect& inset : {Rect{0, 3, 29, 10}, Rect{141, 3, 13, 9}, Rect{153, 0, 14, 12}, Rect{214, 3, 18, 9}})
        FillRect(picture, inset, 2);
    TextStyle style{p.Range("gold"), -1, int(p.Colour("outline")), 1, false, false};
    DrawText(picture, library.font, 140 - TextWidth(library.font, "LEVEL", style), 3, "LEVEL", style);
    DrawText(picture, library.font, 212 - TextWidth(library.font, "TIME", style), 3, "TIME", style);
    DrawText(picture, library.font, 236, 3, level.title, style);
}

} // namespace

Image PaintLevel(const LevelSource& level, const ContentLibrary& library) {
    const GamePaletteSource& palette = library.palette;
    const int seed = level.number * 31;
    std::map<std::string, Image> surfaces;
    for (const char* name : {"stone", "wood", "metal", "earth", "rock", "water", "brick", "lava"})
        surfaces[name] = Surface(name, seed, palette);
    const std::map<uint8_t, Painter> painters = Painters(surfaces, palette, seed);
    Image picture(320, 200);
    for (int x = 0; x < 320; ++x) {
        int depth = 0;
        uint8_t above = TerrainAir;
        for (int y = 13; y < 200; ++y) {
            const uint8_t c = level.terrain.At(x, y);
            depth = c == above ? depth + 1 : 0;
            above = c;
            if (const auto painter = painters.find(c); painter != painters.end())
                picture.Put(x, y, painter->second(x, y, depth));
        }
    }
    LightEdges(picture, level.terrain, palette);
    FrameExits(picture, level.terrain, palette);
    StatusBar(picture, level, library);
    return picture;
}
