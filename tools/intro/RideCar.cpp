// The ride's front car, seen from the seat behind it, with the six riders and the caption.
#include "tools/intro/RideDraw.h"

namespace ride {

namespace {

// A creature seen from behind over the back of the car, with its kind's headgear.
void DrawRider(Canvas& c, int cx, int cy, int kind, double wave, int lookSide) {
    static const char* kinds[] = {"rider-leader", "rider-tunneller", "rider-builder",
                                  "rider-digger", "rider-blaster",   "rider-switcher"};
    const int body = RampOf(kinds[kind]), outline = RampOf("outline"), hat = RampOf("hat");
    const int r = 12;
    // arms up in the air, higher when the car drops
    if (wave > 0)
        for (int side : {-1, 1}) {
            const double sx = cx + side * (r - 3), sy = cy + 1;
            const double hx = cx + side * (r + 4), hy = cy - r - 2 - 9 * wave;
            for (int pass = 0; pass < 2; ++pass) // the outline first, the arm over it
                for (int t = 0; t <= 16; ++t) {
                    const int ax = int(std::lround(sx + (hx - sx) * t / 16)),
                              ay = int(std::lround(sy + (hy - sy) * t / 16));
                    const int reach = pass == 0 ? 2 : 1, hand = t == 16 ? 1 : 0;
                    for (int dy = -reach - hand; dy <= reach + hand; ++dy)
                        for (int dx = -reach - hand; dx <= reach + hand - (pass ? 1 : 0); ++dx)
                            c.Put(ax + dx, ay + dy,
                                  pass == 0 ? uint8_t(outline) : Shade(body, dx < 0 ? 0.8 : 0.55, ax, ay));
                }
        }
    for (int y = cy - r - 1; y <= cy + r + 1; ++y)
        for (int x = cx - r - 1; x <= cx + r + 1; ++x) {
            const double dx = (x - cx) / double(r), dy = (y - cy) / double(r);
            const double d = dx * dx + dy * dy;
            if (d > 1.18) continue;
            c.Put(x, y, d > 1.0 ? uint8_t(outline + 1) : Shade(body, 0.65 - (dx + dy) * 0.3 - d * 0.15, x, y));
        }
    // one eye at the side it looks to
    const int ex = cx + lookSide * (r - 3);
    for (int y = cy - 4; y <= cy + 1; ++y)
        for (int x = ex - 1; x <= ex + 1; ++x)
            c.Put(x, y, (x - ex) * lookSide > 0 && y > cy - 3 ? uint8_t(outline) : uint8_t(RampOf("eye") + 7));
    const auto put = [&](int x, int y, double v) { c.Put(x, y, Shade(kind == 0 ? RampOf("trim") : hat, v, x, y)); };
    switch (kind) {
    case 0: // a crown
        for (int x = -6; x <= 6; ++x)
            for (int y = 0; y < 3 + (std::abs(x) % 6 == 0 ? 3 : 0); ++y) put(cx + x, cy - r - y + 1, 0.9 - y * 0.08);
        break;
    case 1: // a helmet with a lamp
    case 3:
        for (int y = -r - 2; y < -r + 5; ++y)
            for (int x = -r + 1; x <= r - 1; ++x)
                if (x * x + (y + 4) * (y + 4) * 2 < r * r) put(cx + x, cy + y, 0.75 - x * 0.03);
        for (int y = -3; y <= 0; ++y)
            for (int x = -2; x <= 2; ++x) c.Put(cx + x, cy - r + y, uint8_t(RampOf("lamp") + 6 + (y < -1)));
        break;
    case 2: // a hard hat with a brim
        for (int y = -r - 3; y < -r + 5; ++y)
            for (int x = -r - 2; x <= r + 2; ++x)
                if ((y >= -r + 3 && y < -r + 5) || x * x + (y + 1 - -r + 3) * (y + 1 - -r + 3) < 60)
                    put(cx + x, cy + y, y >= -r + 3 ? 0.45 : 0.85 - x * 0.03);
        break;
    case 4: // a fuse with a spark
        for (int t = 0; t < 6; ++t) c.Put(cx + t / 2, cy - r - t, uint8_t(outline + 3));
        for (int d = -2; d <= 2; ++d)
            c.Put(cx + 3 + d, cy - r - 6, uint8_t(RampOf("lamp") + 7)),
                c.Put(cx + 3, cy - r - 6 + d, uint8_t(RampOf("lamp") + 7));
        break;
    default: // a feeler with a blue bead
        for (int t = 0; t < 6; ++t) c.Put(cx, cy - r - t, uint8_t(outline + 3));
        for (int y = -2; y <= 2; ++y)
            for (int x = -2; x <= 2; ++x)
                if (x * x + y * y <= 5)
                    c.Put(cx + x, cy - r - 8 + y, Shade(RampOf("rider-builder"), 0.9 - (x + y) * 0.1, x, y));
    }
}

} // namespace

// The front car, seen from the seat behind it, with the six riding in it.
void DrawCar(Canvas& c, const View& v, const RideRecipe& recipe) {
    const int car = RampOf("car"), trim = RampOf("trim"), outline = RampOf("outline");
    const int bob = int(std::lround(1.5 * std::sin(TwoPi * v.phase * 6)));
    const double drop = std::cos(TwoPi * v.phase) + 0.9 * std::cos(3 * TwoPi * v.phase); // the car falling
    for (int i = 0; i < 6; ++i) {
        const int x = 70 + i * 36, y = 158 + bob + int(std::lround(std::sin(TwoPi * (v.phase * 12 + i / 6.0))));
        const double wave = 0.45 + 0.35 * std::sin(TwoPi * (v.phase * 4 + i / 3.0)) + (drop > 0.5 ? 0.3 : 0);
        DrawRider(c, x, y, i, wave, i < 3 ? -1 : 1);
    }
    const int top = 166 + bob;
    for (int y = top; y < RideHeight; ++y) {
        const int inset = std::max(0, 34 - (y - top) * 4);
        for (int x = 20 + inset; x < RideWidth - 20 - inset; ++x) {
            uint8_t colour;
            if (y == top || x == 20 + inset || x == RideWidth - 21 - inset) colour = uint8_t(outline);
            else if (y < top + 4) colour = Shade(trim, 0.95 - (y - top) * 0.15 - x / 1200.0, x, y);
            else colour = Shade(car, 0.75 - (y - top) / 60.0 - x / 900.0 + (y == top + 4 ? 0.2 : 0), x, y);
            c.Put(x, y, colour);
        }
    }
    for (int x : {44, 276})
        for (int y = 0; y < 2; ++y)
            c.Put(x, top + 8 + y * 10, uint8_t(trim + 7)), c.Put(x + 1, top + 9 + y * 10, uint8_t(outline));
    // the lettering painted on the car's back
    const Mask& ink = recipe.captionInk;
    const int lx = 160 - ink.width / 2, ly = top + 12;
    for (int y = -1; y <= ink.height; ++y)
        for (int x = -1; x <= ink.width; ++x) {
            if (ink.At(x, y)) c.Put(lx + x, ly + y, Shade(RampOf("letters"), 0.95 - y * 0.05, lx + x, ly + y));
            else if (ink.At(x - 1, y - 1) || ink.At(x, y - 1) || ink.At(x - 1, y))
                c.Put(lx + x, ly + y, uint8_t(outline));
        }
}

} // namespace ride
