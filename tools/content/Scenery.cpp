/*
 * Draws scenery and surfaces by working out a brightness for each pixel and letting Dither turn it
 * into a colour of a palette range. The variation comes from Hash, Noise and Fractal, fed with the
 * seed and coordinates. Named surfaces are reached through DrawTexture, which picks a function and
 * its range from the Textures table; these functions share the pixel loop in Paint. ShadeArea and
 * Bevel work differently: they shift colours already in the image along their ranges, so they must
 * run after the surface is drawn.
 */
#include "tools/content/Scenery.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "tools/content/Source.h"

namespace {

using Surface = std::function<double(int x, int y)>; // 0..1 brightness inside a range

double Clamp01(double v) { return std::fmax(0.0, std::fmin(1.0, v)); }

// A surface value of -0.5 or less means "leave this pixel alone", so what lies beneath stays
// visible; Grass uses this. Values just below 0 are still painted, clamped to 0: -0.2 gives the
// dark end, -1 gives nothing.
void Paint(Image& image, const Rect& area, const ColourRange& range, const Surface& surface) {
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            if (const double v = surface(x, y); image.Inside(x, y) && v > -0.5)
                image.Put(x, y, Dither(range, Clamp01(v), x, y));
}

// Relief from a height field: the slope towards the light brightens.
double Emboss(int seed, double x, double y, double scale, int octaves) {
    const double h = Fractal(seed, x / scale, y / scale, octaves);
    // d is the height one pixel up and to the left, less the height here. A negative d means the
    // ground rises away from the light's corner and so faces it, which brightens the pixel. One
    // pixel is only 1/scale in noise units, so multiplying by scale keeps the relief equally
    // strong at different scales.
    const double d = Fractal(seed, (x - 1) / scale, (y - 1) / scale, octaves) - h;
    return 0.45 + (h - 0.5) * 0.5 - d * scale * 0.35;
}

// Pixels with a Hash above 0.97 are darkened as scattered specks.
void Rock(Image& image, int seed, const Rect& a, const ColourRange& range) {
    Paint(image, a, range, [&](int x, int y) {
        double v = Emboss(seed, x, y, 14, 5);
        if (Hash(seed, x, y) > 0.97) v -= 0.2;
        return v;
    });
}

void Earth(Image& image, int seed, const Rect& a, const ColourRange& range) {
    Paint(image, a, range, [&](int x, int y) {
        // x is divided by more than y, which stretches the patches sideways like layers of soil.
        double v = 0.35 + Fractal(seed, x / 9.0, y / 6.0, 4) * 0.35;
        // The other seed keeps the pebbles from following the pattern of the soil. Only noise
        // above 0.78 makes one, and the neighbour up and to the left decides which of two
        // brightnesses it gets.
        const double pebble = Noise(seed + 7, x / 3.0, y / 2.5);
        if (pebble > 0.78) v += (Noise(seed + 7, (x - 1) / 3.0, (y - 1) / 2.5) > pebble ? 0.35 : 0.15);
        if (Hash(seed, x, y) > 0.93) v -= 0.18;
        return v;
    });
}

void Brick(Image& image, int seed, const Rect& a, const ColourRange& range) {
    Paint(image, a, range, [&](int x, int y) {
        // Bricks are 16 by 8 pixels including a mortar line at the right and bottom, counted from
        // the rectangle's corner. Odd rows shift by half a brick: at offset x 10, y 9 the row is
        // 1, the shift 8, and the pixel is column 2 of brick 1.
        const int row = (y - a.y) / 8, by = (y - a.y) % 8;
        const int shift = (row % 2) * 8, bx = (x - a.x + shift) % 16;
        if (by == 7 || bx == 15) return 0.08;
        // Hashed by brick number and not by pixel, so a whole brick shares one tone; the next line
        // adds the fine grain.
        const double tone = 0.4 + Hash(seed, (x - a.x + shift) / 16, row) * 0.25;
        double v = tone + (Hash(seed + 3, x, y) - 0.5) * 0.15;
        if (by == 0 || bx == 0) v += 0.25;
        if (by == 6 || bx == 14) v -= 0.2;
        return v;
    });
}

void Metal(Image& image, int seed, const Rect& a, const ColourRange& range) {
    Paint(image, a, range, [&](int x, int y) {
        const int px = (x - a.x) % 32, py = (y - a.y) % 16;
        // Plates are 32 by 16 pixels. The order of the tests settles the corners: the dark seam
        // wins over the lit edge, and a rivet's highlight over its shadow, which lies one pixel
        // down and to the right.
        if (px == 31 || py == 15) return 0.1;
        if (px == 0 || py == 0) return 0.85;
        if ((px == 3 || px == 28) && (py == 3 || py == 12)) return 0.95;
        if ((px == 4 || px == 29) && (py == 4 || py == 13)) return 0.2;
        return 0.62 - py * 0.025 + (Hash(seed, x / 3, y) - 0.5) * 0.08;
    });
}

void Wood(Image& image, int seed, const Rect& a, const ColourRange& range) {
    Paint(image, a, range, [&](int x, int y) {
        const int py = (y - a.y) % 6;
        if (py == 5) return 0.05;
        // Adding the plank number to the seed gives each 6 pixel plank its own grain, and the
        // unequal divisors draw the grain out along the plank.
        const double grain = Noise(seed + (y - a.y) / 6, x / 12.0, y / 1.5);
        return 0.45 + grain * 0.3 + (py == 0 ? 0.2 : 0.0) - (py == 4 ? 0.12 : 0.0);
    });
}

void Grass(Image& image, int seed, const Rect& a, const ColourRange& range) {
    Paint(image, a, range, [&](int x, int y) {
        // One value per column sets where its blade starts. With 2.4 the rows 0 to 2 return -1 and
        // keep the background, so the top edge is ragged.
        const double blade = Hash(seed, x, 0) * 3;
        if (y - a.y < blade) return -1.0;
        return 0.85 - (y - a.y) / double(a.h) * 0.6 + (Hash(seed, x, y) - 0.5) * 0.3;
    });
}

void Water(Image& image, int seed, const Rect& a, const ColourRange& range) {
    Paint(image, a, range, [&](int x, int y) {
        const double depth = (y - a.y) / double(std::max(1, a.h));
        // The inner sine bends the wave from row to row so that crests don't line up as straight
        // bars; the seed only shifts the phase. The result is brought to 0..1, and glints appear
        // above 0.92 on each third row.
        const double ripple = std::sin(x * 0.35 + std::sin(y * 0.9) * 2 + seed) * 0.5 + 0.5;
        double v = 0.65 - depth * 0.45 + (ripple > 0.92 && (y - a.y) % 3 == 0 ? 0.3 : 0.0);
        if (y == a.y) v = 0.95;
        return v;
    });
}

void Lava(Image& image, int seed, const Rect& a, const ColourRange& range) {
    Paint(image, a, range, [&](int x, int y) {
        const double n = Fractal(seed, x / 10.0, y / 5.0, 4);
        // The power lowers middling noise (0.5 becomes about 0.35) but leaves 1 at 1, so the
        // glowing patches stay small against a darker crust.
        return 0.25 + std::pow(n, 1.5) * 0.9 - (y - a.y) / double(std::max(1, a.h)) * 0.2;
    });
}

// A plain gradient from 0.85 at the top towards 0.55 at the bottom. The unused seed is there to
// match TextureFn.
void Key(Image& image, int, const Rect& a, const ColourRange& range) {
    Paint(image, a, range, [&](int, int y) { return 0.85 - (y - a.y) / double(std::max(1, a.h)) * 0.3; });
}

void Stone(Image& image, int seed, const Rect& a, const ColourRange& range) {
    // Squeezes the relief into a narrower, darker band than Rock: an Emboss value of 0.45 comes
    // out near 0.4.
    Paint(image, a, range, [&](int x, int y) { return 0.15 + Emboss(seed, x, y, 22, 4) * 0.55; });
}

void Crystal(Image& image, int seed, const Rect& a, const ColourRange& range) {
    Paint(image, a, range, [&](int x, int y) {
        // The absolute value folds the sine at zero, which leaves sharp dark creases between the
        // facets; the noise bends those creases.
        const double facet = std::fabs(std::sin((x + y * 0.5) * 0.21 + Noise(seed, x / 20.0, y / 20.0) * 4));
        return 0.3 + facet * 0.5 + (Hash(seed, x, y) > 0.985 ? 0.4 : 0.0);
    });
}

using TextureFn = void (*)(Image&, int, const Rect&, const ColourRange&);
// Surface name to its function and palette range. The palette source must define each range named
// here, or Range throws when the surface is drawn. "stone" and "slate" share a function and differ
// only in range.
const std::map<std::string, std::pair<TextureFn, const char*>> Textures = {
    {"rock", {Rock, "rock"}},         {"earth", {Earth, "earth"}}, {"brick", {Brick, "brick"}},
    {"metal", {Metal, "metal"}},      {"wood", {Wood, "wood"}},    {"grass", {Grass, "grass"}},
    {"water", {Water, "water"}},      {"lava", {Lava, "lava"}},    {"stone", {Stone, "haze"}},
    {"crystal", {Crystal, "violet"}}, {"slate", {Stone, "rock"}},  {"key", {Key, "metal"}},
};

// Ranges of one colour are passed over because they have no steps to shade along. Where ranges
// overlap, the last in name order wins. Null means the colour belongs to no ramp.
const ColourRange* RangeOf(const GamePaletteSource& palette, int colour) {
    const ColourRange* best = nullptr;
    for (const auto& [name, range] : palette.ranges)
        if (colour >= range.first && colour < range.first + range.count && range.count > 1) best = &range;
    return best;
}

} // namespace

void DrawRidge(Image& image, int seed, const Rect& area, int amp, double scale, const ColourRange& range,
               double light) {
    // Higher noise means a higher crest, that is a smaller y. With amp 40, noise 0.5 puts the
    // crest 20 pixels below area.y and noise 1 puts it 12 above, so peaks can rise out of the
    // rectangle.
    auto top = [&](int x) { return area.y + amp * (1.0 - Fractal(seed, x / scale, 0.5, 5)) * 1.6 - amp * 0.3; };
    for (int x = area.x; x < area.x + area.w; ++x) {
        // y grows downwards, so a positive slope is ground falling to the right, away from the
        // light.
        const double t = top(x), slope = top(x + 3) - top(x - 3);
        for (int y = int(std::ceil(t)); y < area.y + area.h; ++y) {
            // Faces turned to the top left catch the light near the crest; lower down the
            // rock falls into shade.
            const double depth = std::fmin((y - t) / 40.0, 1.0);
            // The effect reaches its limit of 0.3 at a slope of 5 pixels and fades out by 40
            // pixels below the crest.
            const double face = std::fmax(-0.3, std::fmin(0.3, -slope * 0.06)) * (1.0 - depth);
            const double grain = (Fractal(seed + 9, x / 5.0, y / 3.0, 3) - 0.5) * 0.3;
            double v = light - depth * 0.45 + face + grain;
            if (y - t < 1.5) v += 0.25;
            image.Put(x, y, Dither(range, Clamp01(v), x, y));
        }
    }
}

void DrawClouds(Image& image, int seed, const Rect& area, const ColourRange& range, double cover) {
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) {
            // Zero at the top edge, 1 halfway down and back towards zero at the bottom, so clouds
            // thin out instead of being cut off by the rectangle.
            const double fade = std::sin(3.14159 * (y - area.y) / double(area.h));
            const double c = Fractal(seed, x / 48.0, y / 12.0, 5) * fade;
            // More cover lowers the bar: 0 gives 0.62, 1 gives 0.32. Pixels below it are skipped
            // and keep the sky already painted.
            const double threshold = 0.62 - cover * 0.3;
            if (c < threshold) continue;
            // A second sample up and to the left: where the cloud is thicker here than there, the
            // pixel faces the light and brightens.
            const double above = Fractal(seed, (x - 2) / 48.0, (y - 3) / 12.0, 5) * fade;
            const double v = 0.55 + (c - threshold) * 1.5 + (c - above) * 4;
            image.Put(x, y, Dither(range, Clamp01(v), x, y));
        }
}

void DrawStars(Image& image, int seed, int count, const Rect& area, const GamePaletteSource& palette) {
    for (int i = 0; i < count; ++i) {
        // The star number with 1, 2 or 3 gives separate values for x, y and brightness. The count
        // isn't part of them, so raising it adds stars without moving the earlier ones.
        const int x = area.x + int(Hash(seed, i, 1) * area.w), y = area.y + int(Hash(seed, i, 2) * area.h);
        const double b = Hash(seed, i, 3);
        image.Put(x, y, uint8_t(palette.Colour(b > 0.7 ? "white" : b > 0.4 ? "grey.11" : "grey.7")));
        // The brightest stars also get four dimmer neighbours, forming a small cross.
        if (b > 0.93)
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                image.Put(x + dx, y + dy, uint8_t(palette.Colour("grey.9")));
    }
}

void DrawTrees(Image& image, int seed, int count, const Rect& area, const ColourRange& range) {
    for (int i = 0; i < count; ++i) {
        const int cx = area.x + int(Hash(seed, i, 1) * area.w);
        // Between half and the full height of the rectangle, standing on its bottom edge.
        const int height = area.h / 2 + int(Hash(seed, i, 2) * area.h / 2);
        const int base = area.y + area.h;
        for (int dy = 0; dy < height; ++dy) {
            // Half the width at dy rows below the tip. It grows by 5 every 12 rows, and the first
            // two of each 6 rows are one narrower, giving tiers of branches: row 0 has 0, row 11
            // has 5, row 12 has 5 again and row 14 has 6.
            const int half = (dy * 5) / 12 + 1 - ((dy % 6) < 2 ? 1 : 0);
            for (int dx = -half; dx <= half; ++dx) {
                // Left is lighter than right, and the tree darkens towards the foot. half + 1
                // keeps the division valid at the tip, where half is 0.
                const double v = 0.55 - dx / double(half + 1) * 0.35 - dy / double(height) * 0.2 +
                                 (Hash(seed, cx + dx, dy) - 0.5) * 0.2;
                image.Put(cx + dx, base - height + dy, Dither(range, Clamp01(v), cx + dx, dy));
            }
        }
    }
}

void DrawSpikes(Image& image, int seed, int count, const Rect& area, const ColourRange& range, bool down) {
    for (int i = 0; i < count; ++i) {
        const int cx = area.x + int(Hash(seed, i, 1) * area.w);
        const int height = area.h / 3 + int(Hash(seed, i, 2) * area.h * 2 / 3);
        const int half = 2 + int(Hash(seed, i, 3) * height / 5);
        for (int d = 0; d < height; ++d) {
            // d counts from the base, so the spike narrows to its tip: half 6 and height 30 give 3
            // at d 15. The next line turns d into a row from whichever edge the spike grows.
            const int w = half * (height - d) / height;
            const int y = down ? area.y + d : area.y + area.h - 1 - d;
            for (int dx = -w; dx <= w; ++dx) {
                // Two facets: the left one faces the light.
                double v = dx < 0 ? 0.75 : 0.35;
                // Near the tip w is 0 and both edge tests hold; the dark edge comes second and
                // wins.
                if (dx == -w) v = 0.95;
                if (dx == w) v = 0.15;
                // Hanging spikes darken towards the tip, standing ones lighten a little.
                v += (down ? -0.25 : 0.1) * d / double(height);
                image.Put(cx + dx, y, Dither(range, Clamp01(v), cx + dx, y));
            }
        }
    }
}

void DrawTexture(Image& image, const std::string& kind, int seed, const Rect& area, const GamePaletteSource& palette) {
    const auto it = Textures.find(kind);
    if (it == Textures.end()) throw ContentError("no surface called " + kind);
    // The caller chooses only the surface; its colours are fixed by the table.
    it->second.first(image, seed, area, palette.Range(it->second.second));
}

void ShadeArea(Image& image, const Rect& area, int steps, const GamePaletteSource& palette) {
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) {
            // Inside is tested before the pixel is read. Colour 0 is skipped so that transparent
            // surroundings stay transparent.
            if (!image.Inside(x, y) || image.At(x, y) == 0) continue;
            // In a range with first 16 and count 16, colour 29 moved by 5 would be step 18; At
            // holds it at 31. A colour outside any ramp stays as it is.
            if (const ColourRange* range = RangeOf(palette, image.At(x, y)))
                image.Put(x, y, uint8_t(range->At(image.At(x, y) - range->first + steps)));
        }
}

void Bevel(Image& image, const Rect& a, int width, const GamePaletteSource& palette) {
    for (int i = 0; i < width; ++i) {
        // The outer ring is shifted most: width 2 gives 5 steps, then 3.
        const int strength = (width - i) * 2 + 1;
        // The four strips of a ring are cut so that they don't share corners, because a pixel
        // shaded twice would move twice. The top strip takes both upper corners, the left one the
        // lower left and the bottom one the lower right.
        ShadeArea(image, {a.x + i, a.y + i, a.w - 2 * i, 1}, strength, palette);
        ShadeArea(image, {a.x + i, a.y + i + 1, 1, a.h - 2 * i - 1}, strength, palette);
        ShadeArea(image, {a.x + i + 1, a.y + a.h - 1 - i, a.w - 2 * i - 1, 1}, -strength, palette);
        ShadeArea(image, {a.x + a.w - 1 - i, a.y + i + 1, 1, a.h - 2 * i - 2}, -strength, palette);
    }
    const uint8_t outline = uint8_t(palette.Colour("outline"));
    // The outline lies one pixel outside the rectangle, so a bevel needs that much room around it.
    // The rows include the corners and the columns below fill in between.
    for (int x = a.x - 1; x <= a.x + a.w; ++x) image.Put(x, a.y - 1, outline), image.Put(x, a.y + a.h, outline);
    for (int y = a.y; y < a.y + a.h; ++y) image.Put(a.x - 1, y, outline), image.Put(a.x + a.w, y, outline);
}
