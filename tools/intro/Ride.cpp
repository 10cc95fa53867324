#include "tools/intro/Ride.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2 * Pi;

// The sky takes colours 1..32 from high up to the horizon; every named colour gets a ramp
// of eight shades from NamedFirst on, dark to light, the colour as given at step 5.
constexpr int SkySteps = 32;
constexpr int NamedFirst = 40;
constexpr int Shades = 8;
constexpr int Given = 5;

// In the order of their ramps in the palette.
const std::vector<std::string> Names = {
    "car",           "trim",         "sun",           "cloud",          "mountain",     "snow",
    "hill",          "tree",         "leaves",        "trunk",          "grass",        "rail",
    "sleeper",       "outline",      "eye",           "letters",        "rider-leader", "rider-tunneller",
    "rider-builder", "rider-digger", "rider-blaster", "rider-switcher", "hat",          "lamp",
};

int RampOf(const std::string& name) {
    return NamedFirst + Shades * int(std::find(Names.begin(), Names.end(), name) - Names.begin());
}

double Clamp01(double v) { return std::fmax(0.0, std::fmin(1.0, v)); }

// 0 <= value < 1, the ordered-dither threshold of a pixel.
double Bayer(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (m[y & 3][x & 3] + 0.5) / 16.0;
}

// Step v (0..1) of a named ramp, dithered between its two nearest shades.
uint8_t Shade(int ramp, double v, int x, int y) {
    const double s = Clamp01(v) * (Shades - 1);
    const int low = int(s);
    return uint8_t(ramp + std::min(Shades - 1, low + (s - low > Bayer(x, y) ? 1 : 0)));
}

double Hash(int a, int b) {
    uint32_t h = uint32_t(a) * 374761393u + uint32_t(b) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65536.0;
}

struct Canvas {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(RideWidth * RideHeight), 0);
    void Put(int x, int y, uint8_t c) {
        if (x >= 0 && x < RideWidth && y >= 0 && y < RideHeight) pixels[size_t(y * RideWidth + x)] = c;
    }
    uint8_t At(int x, int y) const { return pixels[size_t(y * RideWidth + x)]; }
};

struct View {
    double phase;
    int horizon;   // row of the horizon: the car climbs and drops
    double shift;  // sideways turn of the view, in pixels of the far scenery
    double curve;  // how far the track bends away at the horizon
    double travel; // distance along the track
};

// Every motion is a whole number of turns of the lap, so the last frame runs into the first.
View ViewAt(const RideRecipe& r, double phase) {
    View v{phase, 0, 0, 0, 0};
    v.horizon = int(std::lround(84 + r.climbRows * (std::sin(TwoPi * phase) + 0.3 * std::sin(3 * TwoPi * phase))));
    v.shift = r.turnPixels * (std::sin(TwoPi * phase) + 0.35 * std::sin(2 * TwoPi * phase));
    v.curve = r.bendPixels * (std::cos(TwoPi * phase) + 0.35 * std::sin(2 * TwoPi * phase + 1));
    v.travel = 96.0 * phase; // a whole number of sleeper, stripe and tree spacings a lap
    return v;
}

void DrawSky(Canvas& c, const View& v) {
    for (int y = 0; y < RideHeight; ++y) {
        const double t = Clamp01(1.0 - (v.horizon - y) / 110.0) * (SkySteps - 1);
        for (int x = 0; x < RideWidth; ++x) {
            const int band = std::min(SkySteps - 1, int(t) + (t - int(t) > Bayer(x, y) ? 1 : 0));
            c.Put(x, y, uint8_t(1 + band));
        }
    }
}

// The sun with a soft ring of light round it, in front of the clouds so that none bites it.
void DrawSun(Canvas& c, const View& v) {
    const int sunX = int(232 - v.shift * 0.05), sunY = v.horizon - 60, sun = RampOf("sun");
    for (int dy = -14; dy <= 14; ++dy)
        for (int dx = -14; dx <= 14; ++dx) {
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d <= 11) c.Put(sunX + dx, sunY + dy, Shade(sun, 1.0 - (dx + dy + 22) / 80.0, sunX + dx, sunY + dy));
            else if (d <= 14) c.Put(sunX + dx, sunY + dy, uint8_t(sun + 7));
        }
}

// A cumulus: round lobes over a flat base, lit from the top left, grey underneath.
void DrawCloud(Canvas& c, double cx, int cy, int size, int seed) {
    struct Lobe {
        double x, y, r;
    };
    std::vector<Lobe> lobes;
    for (int i = 0; i < 6; ++i) {
        const double along = (i - 2.5) / 2.5;
        const double r = size * (0.45 + 0.35 * (1 - along * along) + 0.15 * Hash(seed, i));
        lobes.push_back({cx + along * size * 1.5, cy - r * 0.55, r});
    }
    const auto inside = [&](double x, double y) {
        if (y > cy + size * 0.25) return false;
        for (const Lobe& l : lobes)
            if ((x - l.x) * (x - l.x) + (y - l.y) * (y - l.y) <= l.r * l.r) return true;
        return false;
    };
    const int ramp = RampOf("cloud");
    for (int y = cy - 2 * size; y <= cy + size; ++y)
        for (int x = int(cx - 3 * size); x <= int(cx + 3 * size); ++x) {
            if (!inside(x, y)) continue;
            double v = 0.8 - (y - (cy - size)) / (2.5 * size) * 0.5;
            if (!inside(x - 2, y - 2)) v += 0.3;
            if (!inside(x + 2, y + 2)) v -= 0.25;
            c.Put(((x % RideWidth) + RideWidth) % RideWidth, y, Shade(ramp, v, x, y));
        }
}

void DrawClouds(Canvas& c, const View& v) {
    for (int i = 0; i < 5; ++i) {
        // drift one screen width a lap, and a little with the turns
        const double x = 40 + i * 67 + Hash(i, 3) * 30 - v.shift * 0.1 - v.phase * RideWidth;
        const double cx = std::fmod(std::fmod(x, RideWidth) + RideWidth, RideWidth);
        DrawCloud(c, cx, v.horizon - 58 - int(Hash(i, 4) * 24), 6 + int(Hash(i, 5) * 6), i);
    }
}

// A periodic skyline, one screen wide, so that the turn can wrap around it.
double Skyline(double x, double scale, double seed) {
    return scale * (0.55 + 0.25 * std::sin(x * TwoPi / 320 + seed) + 0.15 * std::sin(x * TwoPi * 3 / 320 + 2 * seed) +
                    0.07 * std::sin(x * TwoPi * 7 / 320 + seed) + 0.03 * std::sin(x * TwoPi * 17 / 320 + seed));
}

void DrawMountains(Canvas& c, const View& v) {
    const int ramp = RampOf("mountain"), snow = RampOf("snow");
    for (int x = 0; x < RideWidth; ++x) {
        const double far = x + v.shift * 0.25;
        const double top = v.horizon - Skyline(far, 52, 0.7);
        const double slope = Skyline(far + 1, 52, 0.7) - Skyline(far - 1, 52, 0.7); // > 0: faces the light
        for (int y = int(std::ceil(top)); y < v.horizon; ++y) {
            const double below = y - top;
            const bool capped = y < v.horizon - 30 && below < 7 + 3 * Hash(int(far) & 511, 1);
            double light = 0.45 + (slope > 0 ? 0.25 : -0.1) - below / 120.0;
            c.Put(x, y, capped ? Shade(snow, light + 0.3, x, y) : Shade(ramp, light + (below < 2 ? 0.2 : 0), x, y));
        }
    }
}

void DrawHills(Canvas& c, const View& v) {
    const int hill = RampOf("hill"), tree = RampOf("tree");
    for (int x = 0; x < RideWidth; ++x) {
        const double near = x + v.shift * 0.5;
        const double top = v.horizon - Skyline(near, 24, 2.1);
        const double slope = Skyline(near + 1, 24, 2.1) - Skyline(near - 1, 24, 2.1);
        for (int y = int(std::ceil(top)); y < v.horizon; ++y)
            c.Put(x, y,
                  Shade(hill, 0.55 + (slope > 0 ? 0.2 : -0.1) + (y - top < 2 ? 0.15 : 0) - (y - top) / 60.0, x, y));
        // small firs along the crest, every 11 pixels of the hills
        const double u = std::fmod(near + 3200, 320.0);
        const int index = int(u / 11);
        const double in = u - index * 11;
        const int h = 7 + int(Hash(index, 9) * 8);
        if (Hash(index, 8) < 0.6 && in < 7) {
            const double off = std::abs(in - 3.5);
            for (int y = int(top) - h; y < int(top) + 1; ++y) {
                const double width = (y - (top - h)) * 0.35;
                if (off <= width) c.Put(x, y, Shade(tree, in < 3.5 ? 0.55 : 0.3, x, y));
            }
        }
    }
}

// Pseudo-3D ground: row y lies at depth CameraHeight / (y - horizon); a unit across is
// UnitPixels / depth pixels wide, the gauge between the rails two units.
constexpr double CameraHeight = 90;
constexpr double UnitPixels = 72;

double DepthOf(const View& v, int y) { return CameraHeight / std::max(1, y - v.horizon); }

double TrackCentre(const View& v, double y) {
    const double nearness = (y - v.horizon) / (RideHeight - v.horizon);
    return 160 + v.curve * (1 - nearness) * (1 - nearness);
}

void DrawGround(Canvas& c, const View& v) {
    const int grass = RampOf("grass");
    for (int y = v.horizon; y < RideHeight; ++y) {
        const double z = DepthOf(v, y);
        const bool band = int(std::floor((z + v.travel) / 6.0)) % 2 != 0;
        const double haze = std::fmin(1.0, z / 40.0);
        for (int x = 0; x < RideWidth; ++x)
            c.Put(x, y, Shade(grass, (band ? 0.48 : 0.6) + haze * 0.3 + Hash(x, y) * 0.06, x, y));
    }
}

void DrawTrack(Canvas& c, const View& v) {
    const int rail = RampOf("rail"), sleeper = RampOf("sleeper");
    for (int y = v.horizon + 2; y < RideHeight; ++y) {
        const double z = DepthOf(v, y), scale = UnitPixels / z;
        const double cx = TrackCentre(v, y), half = scale;
        // the ballast under the sleepers, a shade of the ground's own colour
        for (int x = int(cx - half * 1.6); x <= int(cx + half * 1.6); ++x)
            c.Put(x, y, Shade(rail, 0.12 + Hash(x, y) * 0.25 + (std::abs(x - cx) > half * 1.45 ? 0.12 : 0), x, y));
        const double along = std::fmod(z + v.travel + 3000, 1.5);
        if (along < 0.5) {
            const double reach = half * 1.35;
            const bool edge = along > 0.5 - 0.5 / (z * 0.7 + 0.5); // the sleeper's near face
            for (int x = int(cx - reach); x <= int(cx + reach); ++x)
                c.Put(x, y, Shade(sleeper, edge ? 0.3 : 0.7 + Hash(x, int(z * 40)) * 0.2, x, y));
        }
        const double width = std::max(1.0, scale * 0.12);
        for (int side : {-1, 1}) {
            const double x0 = cx + side * half - width / 2;
            for (int x = int(std::floor(x0)); x <= int(std::floor(x0 + width)); ++x)
                c.Put(x, y, Shade(rail, x < x0 + width * 0.45 ? 0.95 : 0.5, x, y));
            c.Put(int(std::floor(x0 + width)) + 1, y, Shade(rail, 0.15, int(x0), y));
        }
    }
}

void DrawFir(Canvas& c, int cx, int base, int h, int seed) {
    const int tree = RampOf("tree"), trunk = RampOf("trunk");
    for (int y = base - h / 6; y <= base; ++y)
        for (int x = cx - std::max(1, h / 24); x <= cx + std::max(1, h / 24); ++x)
            c.Put(x, y, Shade(trunk, x <= cx ? 0.6 : 0.3, x, y));
    const int top = base - h;
    for (int y = top; y < base - h / 6; ++y) {
        const double t = double(y - top) / h;
        const double tier = std::fmod(t * 4, 1.0); // four tiers of branches
        const double half = h * 0.33 * (0.35 + 0.65 * t) * (0.55 + 0.45 * tier);
        for (int x = int(cx - half); x <= int(cx + half); ++x) {
            const double across = (x - cx) / std::max(1.0, half);
            c.Put(x, y, Shade(tree, 0.62 - across * 0.3 - tier * 0.15 + Hash(x + seed, y) * 0.1, x, y));
        }
    }
}

void DrawRoundTree(Canvas& c, int cx, int base, int h, int seed) {
    const int leaves = RampOf("leaves"), trunk = RampOf("trunk");
    for (int y = base - h / 2; y <= base; ++y)
        for (int x = cx - std::max(1, h / 14); x <= cx + std::max(1, h / 14); ++x)
            c.Put(x, y, Shade(trunk, x <= cx ? 0.6 : 0.3, x, y));
    const double r = h * 0.36, cy = base - h + r;
    for (int y = int(cy - r); y <= int(cy + r); ++y)
        for (int x = int(cx - r); x <= int(cx + r); ++x) {
            const double dx = (x - cx) / r, dy = (y - cy) / r;
            const double bump = 0.12 * std::sin(std::atan2(dy, dx) * 7 + seed);
            if (dx * dx + dy * dy > (1 + bump) * (1 + bump)) continue;
            c.Put(x, y, Shade(leaves, 0.6 - (dx + dy) * 0.3 + (Hash(x, y + seed) > 0.85 ? 0.15 : 0), x, y));
        }
}

// Trees beside the track, every 8 units: twelve a lap, the same twelve every lap.
void DrawTrackside(Canvas& c, const View& v) {
    const double spacing = 8, offset = std::fmod(v.travel, spacing);
    const int passed = int(std::floor(v.travel / spacing + 1e-9));
    for (int k = 9; k >= 1; --k) {
        const double z = k * spacing - offset;
        if (z < 1.6) continue;
        const int index = (k + passed) % 12, side = index % 2 ? -1 : 1;
        const double lateral = side * (3.2 + 2.5 * Hash(index, 1));
        const int base = v.horizon + int(CameraHeight / z);
        const int x = int(TrackCentre(v, base) + lateral * UnitPixels / z);
        const int h = int((3.5 + 2 * Hash(index, 2)) * UnitPixels / z);
        if (Hash(index, 3) < 0.55) DrawFir(c, x, base, h, index);
        else DrawRoundTree(c, x, base, h, index);
    }
}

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

Rgb ReadRgb(std::istream& words) {
    Rgb rgb{};
    for (uint8_t& level : rgb) {
        int v = -1;
        words >> v;
        if (v < 0 || v > 63) throw std::runtime_error("a colour level is 0..63");
        level = static_cast<uint8_t>(v);
    }
    return rgb;
}

void RecipeLine(RideRecipe& r, const std::string& line) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string key, arrow;
    if (!(words >> key)) return;
    if (key == "frames") words >> r.frames;
    else if (key == "speed") words >> r.speed;
    else if (key == "climb") words >> r.climbRows;
    else if (key == "turn") words >> r.turnPixels;
    else if (key == "bend") words >> r.bendPixels;
    else if (key == "sky") {
        r.skyHigh = ReadRgb(words);
        words >> arrow;
        r.skyLow = ReadRgb(words);
    } else if (key == "colour") {
        std::string name;
        words >> name;
        if (std::find(Names.begin(), Names.end(), name) == Names.end()) throw std::runtime_error("no colour " + name);
        r.colours[name] = ReadRgb(words);
    } else if (key == "text") {
        std::getline(words >> std::ws, r.caption);
    } else {
        throw std::runtime_error("unknown setting " + key);
    }
}

} // namespace

RideRecipe ParseRideRecipe(std::istream& in) {
    RideRecipe recipe;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        try {
            RecipeLine(recipe, line);
        } catch (const std::exception& e) {
            throw std::runtime_error("line " + std::to_string(number) + ": " + e.what());
        }
    }
    for (const std::string& name : Names)
        if (!recipe.colours.count(name)) throw std::runtime_error("colour " + name + " not given");
    if (recipe.frames < 1) throw std::runtime_error("a ride has frames");
    return recipe;
}

void LetterRideCaption(RideRecipe& recipe, const Font& font) {
    recipe.captionInk = font.Render(FromUtf8(recipe.caption), 1, true);
}

RidePalette MakeRidePalette(const RideRecipe& recipe) {
    RidePalette palette{};
    for (int i = 0; i < SkySteps; ++i)
        for (size_t k = 0; k < 3; ++k)
            palette[size_t(1 + i) * 3 + k] =
                uint8_t(recipe.skyHigh[k] + (recipe.skyLow[k] - recipe.skyHigh[k]) * i / (SkySteps - 1));
    for (const std::string& name : Names)
        for (int s = 0; s < Shades; ++s)
            for (size_t k = 0; k < 3; ++k) {
                const double given = recipe.colours.at(name)[k];
                const double level =
                    s <= Given ? given * (0.35 + 0.65 * s / Given) : given + (63 - given) * (s - Given) * 0.25;
                palette[size_t(RampOf(name) + s) * 3 + k] = uint8_t(std::lround(std::fmin(63.0, level)));
            }
    return palette;
}

std::vector<uint8_t> RenderRideFrame(const RideRecipe& recipe, double phase) {
    Canvas canvas;
    const View v = ViewAt(recipe, phase);
    DrawSky(canvas, v);
    DrawClouds(canvas, v);
    DrawSun(canvas, v);
    DrawMountains(canvas, v);
    DrawHills(canvas, v);
    DrawGround(canvas, v);
    DrawTrackside(canvas, v);
    DrawTrack(canvas, v);
    DrawCar(canvas, v, recipe);
    return canvas.pixels;
}
