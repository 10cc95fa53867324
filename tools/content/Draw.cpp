/*
 * Computes dithered colours and repeatable noise, and paints rectangles, gradients, discs and
 * lettering with them. Dither is the link between brightness and palette: the painters work out a
 * value from 0 to 1 and it picks one of two neighbouring colours by pixel position. Nothing here
 * keeps state, so the same arguments give the same pixels on every run.
 */
#include "tools/content/Draw.h"

#include <cmath>

double Bayer(int x, int y) {
    static const int matrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The mask also works for negative coordinates: -1 & 3 is 3. The added 0.5 keeps thresholds
    // between 1/32 and 31/32.
    return (matrix[y & 3][x & 3] + 0.5) / 16.0;
}

uint8_t Dither(const ColourRange& range, double t, int x, int y) {
    const double step = std::fmax(0.0, std::fmin(1.0, t)) * (range.count - 1);
    const int low = int(step);
    // With four colours and t = 0.5 the step is 1.5: half the pixels of each 4 x 4 cell take
    // colour 1 and half colour 2. At t = 1 the fraction is 0, below every threshold, so the index
    // stays within the range.
    return static_cast<uint8_t>(range.At(low + ((step - low) > Bayer(x, y) ? 1 : 0)));
}

double Hash(int seed, int x, int y) {
    // Unsigned arithmetic wraps by definition, so negative coordinates are fine as well.
    uint32_t h = uint32_t(seed) * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) / double(0x1000000);
}

double Noise(int seed, double x, double y) {
    // Rounding down instead of towards zero keeps the fraction in 0..1 left of the origin: -0.25
    // lies in cell -1 at 0.75.
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    // The curve is flat at both ends, which hides the cell borders: 0.25 becomes 0.15625, 0.5
    // stays.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = Hash(seed, ix, iy) * (1 - sx) + Hash(seed, ix + 1, iy) * sx;
    const double bottom = Hash(seed, ix, iy + 1) * (1 - sx) + Hash(seed, ix + 1, iy + 1) * sx;
    return top * (1 - sy) + bottom * sy;
}

double Fractal(int seed, double x, double y, int octaves) {
    double sum = 0, weight = 0, amplitude = 1;
    for (int i = 0; i < octaves; ++i) {
        sum += Noise(seed + i * 101, x, y) * amplitude;
        weight += amplitude;
        amplitude *= 0.5;
        x *= 2;
        y *= 2;
    }
    // Dividing by the summed amplitudes keeps the result in 0..1; three octaves weigh 1 + 0.5 +
    // 0.25 = 1.75. At least one octave is needed.
    return sum / weight;
}

void FillRect(Image& image, const Rect& r, uint8_t colour) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) image.Put(x, y, colour);
}

void VerticalGradient(Image& image, const Rect& r, const ColourRange& range, double from, double to) {
    for (int y = r.y; y < r.y + r.h; ++y) {
        // Dividing by h - 1 lets the last row reach the end value exactly; a single row takes the
        // start value.
        const double t = r.h <= 1 ? from : from + (to - from) * (y - r.y) / double(r.h - 1);
        for (int x = r.x; x < r.x + r.w; ++x) image.Put(x, y, Dither(range, t, x, y));
    }
}

void ShadedDisc(Image& image, int cx, int cy, int radius, const ColourRange& range) {
    for (int y = -radius; y <= radius; ++y)
        for (int x = -radius; x <= radius; ++x) {
            // The extra radius rounds the rim: for radius 4 the limit is 20, so 4, 2 is inside.
            if (x * x + y * y > radius * radius + radius) continue;
            const double dx = x + radius * 0.45, dy = y + radius * 0.45;
            const double light = 1.0 - std::sqrt(dx * dx + dy * dy) / (radius * 1.7);
            image.Put(cx + x, cy + y, Dither(range, light, cx + x, cy + y));
        }
}

int TextWidth(const Font& font, const std::string& text, const TextStyle& style) {
    // An outline adds one pixel on each side. A shadow is not counted.
    return font.Render(FromUtf8(text), style.scale, style.bold).width + (style.outline >= 0 ? 2 : 0);
}

void DrawText(Image& image, const Font& font, int x, int y, const std::string& text, const TextStyle& style) {
    const Mask mask = font.Render(FromUtf8(text), style.scale, style.bold);
    const int pad = style.outline >= 0 ? 1 : 0;
    const int drop = style.scale >= 2 ? 2 : 1;
    auto nearInk = [&](int mx, int my) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (mask.At(mx + dx, my + dy)) return true;
        return false;
    };
    // The shadow is cast by the outlined shape when there is an outline, otherwise by the bare
    // letters.
    auto edge = [&](int mx, int my) { return pad ? nearInk(mx, my) : mask.At(mx, my); };
    for (int my = -1; my <= mask.height + drop; ++my)
        for (int mx = -1; mx <= mask.width + drop; ++mx) {
            // Shadow, outline and ink exclude each other: the shadow stays off the shape and the
            // outline off the ink, so no layer overwrites another.
            if (style.shadow >= 0 && edge(mx - drop, my - drop) && !edge(mx, my))
                image.Put(x + pad + mx, y + pad + my, uint8_t(style.shadow));
            if (pad && nearInk(mx, my) && !mask.At(mx, my))
                image.Put(x + pad + mx, y + pad + my, uint8_t(style.outline));
        }
    const int capHeight = Font::CapRows * style.scale;
    for (int my = 0; my < mask.height; ++my)
        for (int mx = 0; mx < mask.width; ++mx) {
            if (!mask.At(mx, my)) continue;
            // Light from the top left: the upper edge of each stroke catches it.
            const bool lit = !mask.At(mx, my - 1) && style.scale >= 2 && !style.flat;
            // Passed on as 1 - t, brightness falls from 0.85 at the top to 0.1 at the cap height;
            // Dither clamps what lies lower.
            const double t = style.flat ? 0.5 : 0.15 + 0.75 * my / double(capHeight);
            const uint8_t c =
                lit ? uint8_t(style.fill.At(style.fill.count - 1)) : Dither(style.fill, 1.0 - t, x + mx, y + my);
            image.Put(x + pad + mx, y + pad + my, c);
        }
}
