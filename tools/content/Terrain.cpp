// Terrain surfaces painted from a terrain map: each kind of ground has its own material,
// lit from the top left, with lips, outlines and seams worked out from its neighbours.
#include "tools/content/Terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "tools/content/Level.h"

namespace {

// Where a pixel sits inside its run of one kind, and what lies past the run's ends.
struct Cell {
    int x = 0, y = 0;
    int up = 0, down = 0, left = 0, right = 0; // pixels of the same kind beyond this one
    uint8_t above = TerrainAir, below = TerrainAir, before = TerrainAir, after = TerrainAir;
};

// A colour as a step 0..1 of a range, or a fixed index when range.count is 0.
struct Tone {
    ColourRange range{0, 0};
    double v = 0;
    int fixed = 0;
};

Tone T(const ColourRange& range, double v) { return {range, v, 0}; }
Tone Fixed(int colour) { return {{0, 0}, 0, colour}; }
Tone Clear() { return Fixed(0); }

double Clamp01(double v) { return std::fmax(0.0, std::fmin(1.0, v)); }

bool Solid(uint8_t c) { return c >= TerrainTurf && c <= TerrainLava; }

uint8_t KindAt(const Image& terrain, int x, int y) {
    if (!terrain.Inside(x, y)) return TerrainAir;
    const uint8_t c = terrain.At(x, y);
    return c >= TerrainFirstMarker && c < TerrainFirstMarker + 6 ? uint8_t(TerrainAir) : c;
}

std::vector<Cell> Cells(const Image& t) {
    const int w = t.width, h = t.height;
    std::vector<Cell> cells(size_t(w) * h);
    const auto at = [&](int x, int y) -> Cell& { return cells[size_t(y) * w + x]; };
    for (int x = 0; x < w; ++x) {
        for (int y = 0, run = 0; y < h; ++y) {
            run = y > 0 && KindAt(t, x, y - 1) == KindAt(t, x, y) ? run + 1 : 0;
            at(x, y).up = run;
            at(x, y).above = KindAt(t, x, y - run - 1);
        }
        for (int y = h - 1, run = 0; y >= 0; --y) {
            run = y < h - 1 && KindAt(t, x, y + 1) == KindAt(t, x, y) ? run + 1 : 0;
            at(x, y).down = run;
            at(x, y).below = KindAt(t, x, y + run + 1);
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0, run = 0; x < w; ++x) {
            run = x > 0 && KindAt(t, x - 1, y) == KindAt(t, x, y) ? run + 1 : 0;
            at(x, y).left = run;
            at(x, y).before = KindAt(t, x - run - 1, y);
        }
        for (int x = w - 1, run = 0; x >= 0; --x) {
            run = x < w - 1 && KindAt(t, x + 1, y) == KindAt(t, x, y) ? run + 1 : 0;
            at(x, y).right = run;
            at(x, y).after = KindAt(t, x + run + 1, y);
            at(x, y).x = x, at(x, y).y = y;
        }
    }
    return cells;
}

struct Ramps {
    ColourRange earth, rock, grey, wood, brick, grass, water, lava, dusk, sky, haze, metal, gold, violet;
    int outline, white;
};

// Blocks in a running bond: the face's tone, its lit top-left and shaded bottom-right rims.
double Block(int seed, int x, int y, int bw, int bh, double base) {
    const int row = y / bh, shift = (row % 2) * (bw / 2), bx = (x + shift) % bw, by = y % bh;
    if (by == bh - 1 || bx == bw - 1) return -1; // mortar
    double v = base + (Hash(seed, (x + shift) / bw, row) - 0.5) * 0.16 + (Hash(seed + 5, x, y) - 0.5) * 0.08;
    if (by == 0 || bx == 0) v += 0.16;
    if (by == bh - 2 || bx == bw - 2) v -= 0.14;
    return v;
}

// A raised plate: a light rim along its top and left, a dark one along its bottom and
// right, rivets at its ends, so that even three rows read as a plate.
Tone Plate(const Cell& c, const ColourRange& body, const ColourRange& light, const ColourRange& dark) {
    if (c.down == 0 || c.right == 0) return T(dark, c.down == 0 && c.right == 0 ? 0.0 : 0.35);
    if (c.up == 0 || c.left == 0) return T(light, c.left < 3 && c.up == 0 ? 1.0 : 0.55);
    if ((c.left == 2 || c.right == 2) && c.up == 1) return T(light, 0.9);
    return T(body, 0.5 + 0.4 * double(c.down) / (c.up + c.down + 1) + ((c.x / 2 + c.y) % 5 == 0 ? 0.15 : 0.0));
}

Tone Earth(const Ramps& r, int seed, const Cell& c) {
    if (!Solid(c.above) && c.up < 3) {
        // a grass lip whose tufts hang over the soil
        const double tuft = Hash(seed, c.x, 7) * 3.2;
        if (c.up == 0) return T(r.grass, 0.8 + Hash(seed, c.x, c.y) * 0.2);
        if (c.up < tuft) return T(r.grass, 0.55 - c.up * 0.12);
        if (c.up < tuft + 1) return T(r.earth, 0.05);
    }
    double v = 0.22 + Fractal(seed, c.x / 8.0, c.y / 5.0, 4) * 0.28 - std::min(c.up, 60) / 60.0 * 0.08;
    // clods of soil, lit on top with a shadow under them
    const double clod = Noise(seed + 7, c.x / 3.5, c.y / 2.5);
    if (clod > 0.8) v += Noise(seed + 7, c.x / 3.5, (c.y - 1) / 2.5) > clod ? 0.3 : 0.15;
    else if (Noise(seed + 7, c.x / 3.5, (c.y - 1) / 2.5) > 0.84) v -= 0.15;
    if (Hash(seed, c.x, c.y) > 0.95) v -= 0.12;
    return T(r.earth, v);
}

Tone Rock(const Ramps& r, int seed, const Cell& c) {
    if (!Solid(c.above) && c.up < 2 && Noise(seed + 3, c.x / 5.0, 0.5) > 0.5 - c.up * 0.25)
        return T(r.grass, c.up == 0 ? 0.5 : 0.25); // moss in patches
    const double h = Fractal(seed, c.x / 14.0, c.y / 11.0, 5);
    const double d = Fractal(seed, (c.x - 1) / 14.0, (c.y - 1) / 11.0, 5) - h;
    // calmer than the scenery behind it, darker away from the surface it is walked on
    double v = 0.36 + (h - 0.5) * 0.3 - d * 4.5 - std::min(c.up, 48) / 48.0 * 0.12;
    if (std::fabs(Noise(seed + 11, c.x / 18.0, c.y / 10.0) - 0.5) < 0.025) v = 0.08; // cracks
    if (!Solid(c.above) && c.up < 2) v += 0.35 - c.up * 0.15;
    return T(r.rock, v);
}

Tone Stone(const Ramps& r, int seed, const Cell& c) {
    const double v = Block(seed, c.x, c.y, 16, 8, 0.8);
    return v < 0 ? T(r.grey, 0.4) : T(r.grey, v + (!Solid(c.above) && c.up == 0 ? 0.2 : 0.0));
}

Tone Turf(const Ramps& r, int seed, const Cell& c) {
    const double blade = 2 + Hash(seed, c.x, 3) * 3;
    if (c.up == 1 && !Solid(c.above) && Hash(seed + 2, c.x, 0) > 0.96) return Fixed(r.white); // daisies
    if (c.up < blade) return T(r.grass, 0.95 - c.up * 0.12 - Hash(seed, c.x, c.y) * 0.1);
    if (c.up < blade + 1) return T(r.grass, 0.15);
    return T(r.grass,
             0.22 + Fractal(seed, c.x / 4.0, c.y / 3.0, 3) * 0.25 + (Hash(seed + 1, c.x, c.y) > 0.9 ? 0.2 : 0.0));
}

Tone Planks(const Ramps& r, int seed, const Cell& c) {
    const int board = c.up / 4, py = c.up % 4, bx = (c.x + board * 7) % 18;
    if (py == 3 || bx == 0) return T(r.wood, 0.08);
    if ((bx == 2 || bx == 16) && py == 1) return T(r.metal, 0.85); // nails
    const double grain = Noise(seed + board, c.x / 10.0, c.y / 1.2);
    return T(r.wood, 0.5 + grain * 0.3 + (py == 0 ? 0.18 : 0.0) - (py == 2 ? 0.1 : 0.0));
}

Tone Bricks(const Ramps& r, int seed, const Cell& c) {
    const double v = Block(seed, c.x, c.y, 8, 4, 0.56);
    return v < 0 ? T(r.rock, 0.88 + Hash(seed, c.x, c.y) * 0.1) : T(r.brick, v);
}

Tone Water(const Ramps& r, int seed, const Cell& c) {
    if (c.up == 0) return T(r.water, 1.0);
    const double ripple = std::sin(c.x * 0.4 + std::sin(c.y * 0.8 + seed) * 2.5) * 0.5 + 0.5;
    double v = 0.82 - std::min(c.up, 40) / 40.0 * 0.3 - (c.up == 1 ? 0.0 : 0.05);
    if (ripple > 0.9 && c.y % 3 == 0) v += 0.18;
    return T(r.water, v);
}

Tone Lava(const Ramps& r, int seed, const Cell& c) {
    if (c.up == 0) return T(r.lava, 1.0);
    const double crust = Fractal(seed + 4, c.x / 7.0, c.y / 4.0, 3);
    if (crust > 0.64) return T(r.lava, crust > 0.7 ? 0.3 : 0.45);
    return T(r.lava, 0.68 + Fractal(seed, c.x / 5.0, c.y / 3.0, 3) * 0.32 - std::min(c.up, 30) / 150.0);
}

Tone WallPlate(const Ramps& r, int, const Cell& c) {
    return Plate(c, ColourRange{r.dusk.At(5), 3}, ColourRange{r.dusk.At(7), 2}, ColourRange{r.brick.At(2), 4});
}

Tone BridgePlate(const Ramps& r, int, const Cell& c) {
    return Plate(c, ColourRange{r.sky.At(4), 4}, ColourRange{r.sky.At(9), 4}, ColourRange{r.sky.At(0), 3});
}

Tone Doorway(const Ramps& r, int seed, const Cell& c) {
    // a lit doorway: a gold arch, round at the top, light pouring out of it
    // a wide exit is a row of doors side by side
    const int whole = c.left + c.right + 1, doors = std::max(1, (whole + 6) / 16);
    const int across = whole / doors, at = std::min(c.left / across, doors - 1) * across;
    const int left = c.left - at, right = std::max(0, at + across - 1 - c.left);
    const int side = std::min(left, right);
    const int radius = std::max(1, std::min({across / 2, c.up + c.down, 6}));
    double d = std::min(side, c.up) + 0.5;
    if (side < radius && c.up < radius) d = radius + 0.5 - std::hypot(radius - side - 0.5, radius - c.up - 0.5);
    if (d < 0.3) return Clear();
    if (d < 1.0) return T(r.wood, right < left ? 0.05 : 0.2); // the door frame
    if (d < 2.1 && c.up + c.down > 3) return T(r.gold, right < left ? 0.6 : 0.95);
    if (Hash(seed, c.x, c.y) > 0.9 || d > 3.2) return Fixed(r.white);
    return T(r.gold, 0.85 + 0.15 * double(c.up) / (c.up + c.down + 1));
}

Tone HiddenBridge(const Ramps& r, int, const Cell& c) {
    // pale blue beads along where the bridge will be, each with a dark
    // side so that they show on a pale sky as well as in a cave
    if (c.up == 0 && c.x % 4 == 0) return T(r.sky, 0.95);
    if (c.up == 0 && c.x % 4 == 1) return Fixed(r.outline);
    if (c.down == 0 && c.x % 8 == 4) return T(r.sky, 0.8);
    if ((c.left == 0 || c.right == 0) && c.y % 2 == 0) return c.left == 0 ? T(r.sky, 0.95) : Fixed(r.outline);
    return Clear();
}

Tone LiftShaft(const Ramps& r, int, const Cell& c) {
    // a shaft: rails at its sides, a beam across its head, chevrons pointing up
    if (c.up == 0) return T(r.metal, 0.8);
    if (c.up == 1) return T(r.metal, 0.35);
    if (c.left == 0) return T(r.metal, 0.9);
    if (c.left == 1) return T(r.metal, 0.45);
    if (c.right == 0) return T(r.metal, 0.2);
    if (c.right == 1) return T(r.metal, 0.6);
    const int half = (c.left + c.right) / 2, off = std::abs(c.left - c.right) / 2;
    if (off > half - 2) return Clear();
    const int phase = (c.down + off) % 12;
    if (phase == 0) return T(r.grass, 1.0);
    if (phase == 1) return T(r.grass, 0.55);
    return Clear();
}

Tone Mist(const Ramps& r, int seed, const Cell& c) {
    // thin drifting wisps, pale and see-through, thinning out towards the edges of the bank:
    // nothing of it shades like something solid, so it never reads as a boulder
    const int edge = std::min({c.up, c.down, c.left, c.right});
    const double fade = std::fmin(1.0, (edge + 1) / 6.0);
    const double wisp = Fractal(seed + 2, c.x / 18.0, c.y / 2.5, 3);
    const double density = fade * (0.25 + wisp * 0.85);
    static constexpr double Order[4] = {0.15, 0.55, 0.75, 0.35}; // 2 x 2 ordered dither
    if (density < Order[(c.x & 1) + 2 * (c.y & 1)]) return Clear();
    if (Hash(seed + 9, c.x, c.y) > 0.985) return Fixed(r.white); // glints
    // a lilac sheen among the pale grey keeps it apart from stone and from the beads
    const ColourRange& tint = (c.x + 2 * c.y) % 3 == 0 ? r.violet : r.haze;
    return T(tint, 0.82 + (wisp - 0.5) * 0.3 + (c.y % 3 == 0 ? 0.08 : 0.0));
}

using Material = Tone (*)(const Ramps&, int seed, const Cell&);

const std::map<uint8_t, Material> Materials = {
    {TerrainEarth, Earth},          {TerrainRock, Rock},
    {TerrainStone, Stone},          {TerrainTurf, Turf},
    {TerrainPlanks, Planks},        {TerrainWall, Bricks},
    {TerrainWater, Water},          {TerrainLava, Lava},
    {TerrainWallSwitch, WallPlate}, {TerrainBridgeSwitch, BridgePlate},
    {TerrainExit, Doorway},         {TerrainBridgeAir, HiddenBridge},
    {TerrainLift, LiftShaft},       {TerrainSoftAir, Mist},
};

bool OwnEdges(uint8_t c) { return !Solid(c) || c == TerrainWallSwitch || c == TerrainBridgeSwitch; }

// Shading shared by the solid kinds: a dark outline where they meet open air at their
// sides and bottom, shaded undersides, lit tops and seams where two kinds meet.
Tone Edges(Tone tone, const Cell& c, uint8_t kind, const Ramps& r) {
    if (OwnEdges(kind) || tone.range.count == 0) return tone;
    // a plate's front face stands out of the ground under it; an exit has a doorstep
    if (c.above == TerrainWallSwitch && c.up < 3) return c.up < 2 ? T(r.brick, 0.3 - c.up * 0.12) : Fixed(r.outline);
    if (c.above == TerrainBridgeSwitch && c.up < 3) return c.up < 2 ? T(r.sky, 0.25 - c.up * 0.1) : Fixed(r.outline);
    if (c.above == TerrainExit && c.up < 2) return T(r.gold, c.up == 0 ? 0.9 : 0.45);
    // fire lights the ground beside and above it
    if (kind != TerrainLava && ((c.right == 0 && c.after == TerrainLava) || (c.left == 0 && c.before == TerrainLava) ||
                                (c.down == 0 && c.below == TerrainLava)))
        return T(r.lava, 0.32);
    if ((c.down == 0 && !Solid(c.below)) || (c.left == 0 && !Solid(c.before)) || (c.right == 0 && !Solid(c.after)))
        return c.down == 0 || c.right == 0 ? Fixed(r.outline) : T(tone.range, 0.1);
    if (c.down == 1 && !Solid(c.below)) tone.v -= 0.22;
    if (c.up == 0 && Solid(c.above)) tone.v += 0.15;
    if (c.down == 0 && Solid(c.below)) tone.v -= 0.25;
    if (c.right == 0 && Solid(c.after)) tone.v -= 0.15;
    return tone;
}

// The exit's doorway, drawn in the air above the exit pixels (the map is not changed): wooden
// posts and lintel round a warm light, a door swung open inside, and over it a green sign
// with a white arrow, so that it reads as the way out at 1x against any background. A wide
// exit gets a row of doors, as its floor has; under a low ceiling the sign goes first, and
// with fewer than 8 free rows there is no door.
constexpr int DoorHeight = 20, SignRows = 6, LowestDoor = 8;

void Doorframe(Image& picture, const Image& terrain, const Ramps& r, int left, int right, int floor) {
    int height = DoorHeight;
    for (int x = left; x <= right; ++x)
        for (int h = 1; h <= height; ++h)
            if (KindAt(terrain, x, floor - h) != TerrainAir || floor - h < 13) height = h - 1;
    const int w = right - left + 1;
    if (height < LowestDoor || w < 8) return;
    const bool sign = height >= DoorHeight;
    const int lintel = floor - (sign ? height - SignRows : height); // the lintel's top row
    const auto put = [&](int x, int y, uint8_t c) { picture.Put(x, y, c); };
    const uint8_t outline = uint8_t(r.outline);
    for (int y = lintel; y < floor; ++y)
        for (int x = left; x <= right; ++x) {
            const int side = x - left, across = y - lintel;
            if (side == 0 || side == w - 1 || across == 0) put(x, y, outline);
            else if (across <= 2) put(x, y, Dither(r.wood, across == 1 ? 0.85 : 0.45, x, y));        // the lintel
            else if (side == 1) put(x, y, Dither(r.wood, 0.8, x, y));                                // lit post
            else if (side == w - 2) put(x, y, Dither(r.wood, 0.3, x, y));                            // shaded post
            else if (side >= w - 5) put(x, y, side == w - 5 ? outline : Dither(r.wood, 0.15, x, y)); // the door
            else
                put(x, y,
                    across == 3      ? Dither(r.gold, 0.7, x, y)
                    : floor - y <= 3 ? uint8_t(r.white)
                                     : Dither(r.gold, 0.92, x, y));
        }
    if (!sign) return;
    const int sw = std::min(w - 2, 10), sx = left + (w - sw) / 2, sy = lintel - SignRows;
    for (int y = sy; y < lintel; ++y)
        for (int x = sx; x < sx + sw; ++x) {
            const bool rim = y == sy || x == sx || x == sx + sw - 1;
            put(x, y, rim ? outline : Dither(r.grass, 0.75, x, y));
        }
    // the arrow, pointing the way in
    const int ax = sx + sw / 2, ay = sy + 3;
    for (int dx = -3; dx <= 2; ++dx) put(ax + dx, ay, uint8_t(r.white));
    for (const int dy : {-1, 1}) put(ax, ay + dy, uint8_t(r.white)), put(ax + 1, ay + dy, uint8_t(r.white));
    for (const int dy : {-2, 2}) put(ax, ay + dy, uint8_t(r.white));
}

void Doorways(Image& picture, const Image& terrain, const Ramps& r) {
    for (int y = 1; y < terrain.height; ++y)
        for (int x = 0; x < terrain.width; ++x) {
            const auto top = [&](int px) {
                return KindAt(terrain, px, y) == TerrainExit && KindAt(terrain, px, y - 1) == TerrainAir;
            };
            if (!top(x) || (x > 0 && top(x - 1))) continue;
            int end = x;
            while (end + 1 < terrain.width && top(end + 1)) ++end;
            // the same doors side by side as the floor of the exit shows
            const int whole = end - x + 1, doors = std::max(1, (whole + 6) / 16), across = whole / doors;
            for (int d = 0; d < doors; ++d)
                Doorframe(picture, terrain, r, x + d * across, d == doors - 1 ? end : x + (d + 1) * across - 1, y);
        }
}

} // namespace

Image PaintTerrain(const Image& terrain, const GamePaletteSource& palette, int seed, int firstRow) {
    const Ramps r{palette.Range("earth"), palette.Range("rock"),   palette.Range("grey"),     palette.Range("wood"),
                  palette.Range("brick"), palette.Range("grass"),  palette.Range("water"),    palette.Range("lava"),
                  palette.Range("dusk"),  palette.Range("sky"),    palette.Range("haze"),     palette.Range("metal"),
                  palette.Range("gold"),  palette.Range("violet"), palette.Colour("outline"), palette.Colour("white")};
    const std::vector<Cell> cells = Cells(terrain);
    Image picture(terrain.width, terrain.height);
    for (int y = firstRow; y < terrain.height; ++y)
        for (int x = 0; x < terrain.width; ++x) {
            const uint8_t kind = KindAt(terrain, x, y);
            const auto material = Materials.find(kind);
            if (material == Materials.end()) continue;
            const Cell& cell = cells[size_t(y) * terrain.width + x];
            const Tone tone = Edges(material->second(r, seed, cell), cell, kind, r);
            const uint8_t colour = tone.range.count ? Dither(tone.range, Clamp01(tone.v), x, y) : uint8_t(tone.fixed);
            // solid ground is never left see-through
            picture.Put(x, y, colour == 0 && Solid(kind) ? uint8_t(r.outline) : colour);
        }
    Doorways(picture, terrain, r);
    return picture;
}
