// The ride's scenery: sky, sun, clouds, mountains, hills, the ground in perspective, the
// trees beside the track and the track itself.
#include "tools/intro/RideDraw.h"

namespace ride {

// Fills the whole canvas, so later layers need not cover every pixel. The gradient hangs on the
// horizon and reaches its high colour 110 rows above it: with the horizon at row 84, row 0 gets t
// of about 7.3 and so mixes colours 8 and 9.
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
    // The share of the shift grows as things come nearer: 0.05 here, 0.1 for the clouds, 0.25 for
    // the mountains and 0.5 for the hills.
    const int sunX = int(232 - v.shift * 0.05), sunY = v.horizon - 60, sun = RampOf("sun");
    for (int dy = -14; dy <= 14; ++dy)
        for (int dx = -14; dx <= 14; ++dx) {
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d <= 11) c.Put(sunX + dx, sunY + dy, Shade(sun, 1.0 - (dx + dy + 22) / 80.0, sunX + dx, sunY + dy));
            else if (d <= 14) c.Put(sunX + dx, sunY + dy, uint8_t(sun + 7));
        }
}

namespace {

// A cumulus: round lobes over a flat base, lit from the top left, grey underneath.
void DrawCloud(Canvas& c, double cx, int cy, int size, int seed) {
    struct Lobe {
        double x, y, r;
    };
    std::vector<Lobe> lobes;
    // The middle lobes are the largest: at size 10 the outer radii are 4.5 to 6 and the two middle
    // ones about 7.9 to 9.4. Their lower parts reach below the base line and inside() cuts them
    // off flat.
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
            // A pixel whose neighbour two up and left lies outside the cloud is on the lit rim;
            // the test below finds the shaded rim the same way.
            if (!inside(x - 2, y - 2)) v += 0.3;
            if (!inside(x + 2, y + 2)) v -= 0.25;
            // A cloud that leaves one side comes in at the other: x of -5 lands on 315. The dither
            // pattern shows no seam, as 320 is a multiple of its width of 4.
            c.Put(((x % RideWidth) + RideWidth) % RideWidth, y, Shade(ramp, v, x, y));
        }
}

} // namespace

void DrawClouds(Canvas& c, const View& v) {
    for (int i = 0; i < 5; ++i) {
        // drift one screen width a lap, and a little with the turns
        const double x = 40 + i * 67 + Hash(i, 3) * 30 - v.shift * 0.1 - v.phase * RideWidth;
        // fmod keeps the sign of x, so a width is added and the remainder taken again to land in 0
        // to 320.
        const double cx = std::fmod(std::fmod(x, RideWidth) + RideWidth, RideWidth);
        // Hashing the cloud's number gives it the same height and size in every frame.
        DrawCloud(c, cx, v.horizon - 58 - int(Hash(i, 4) * 24), 6 + int(Hash(i, 5) * 6), i);
    }
}

namespace {

// A periodic skyline, one screen wide, so that the turn can wrap around it.
double Skyline(double x, double scale, double seed) {
    // The waves run 1, 3, 7 and 17 times across 320 pixels, so both ends meet. Their weights add
    // up to 0.5, which keeps the height between 0.05 and 1.05 of scale and the crest above the
    // horizon.
    return scale * (0.55 + 0.25 * std::sin(x * TwoPi / 320 + seed) + 0.15 * std::sin(x * TwoPi * 3 / 320 + 2 * seed) +
                    0.07 * std::sin(x * TwoPi * 7 / 320 + seed) + 0.03 * std::sin(x * TwoPi * 17 / 320 + seed));
}

} // namespace

void DrawMountains(Canvas& c, const View& v) {
    const int ramp = RampOf("mountain"), snow = RampOf("snow");
    for (int x = 0; x < RideWidth; ++x) {
        const double far = x + v.shift * 0.25;
        const double top = v.horizon - Skyline(far, 52, 0.7);
        const double slope = Skyline(far + 1, 52, 0.7) - Skyline(far - 1, 52, 0.7); // > 0: faces the light
        for (int y = int(std::ceil(top)); y < v.horizon; ++y) {
            const double below = y - top;
            // Snow lies only on parts more than 30 rows above the horizon. The hash goes by the
            // mountain's own column, not the screen's, so the ragged snow line moves with the
            // peak.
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
        // A fir takes 7 of its 11 pixels, and the hash leaves some places empty.
        if (Hash(index, 8) < 0.6 && in < 7) {
            const double off = std::abs(in - 3.5);
            for (int y = int(top) - h; y < int(top) + 1; ++y) {
                // The fir widens by 0.35 pixels a row from its tip, so one 10 rows high is 3.5
                // pixels to each side at its foot.
                const double width = (y - (top - h)) * 0.35;
                if (off <= width) c.Put(x, y, Shade(tree, in < 3.5 ? 0.55 : 0.3, x, y));
            }
        }
    }
}

namespace {

// Pseudo-3D ground: row y lies at depth CameraHeight / (y - horizon); a unit across is
// UnitPixels / depth pixels wide, the gauge between the rails two units.
constexpr double CameraHeight = 90;
constexpr double UnitPixels = 72;

// With the horizon at row 80, row 170 has depth 1, where a unit is 72 pixels. The horizon row
// itself counts as one row below, which avoids dividing by zero.
double DepthOf(const View& v, int y) { return CameraHeight / std::max(1, y - v.horizon); }

// The bend fades with the square of the nearness: a curve of 100 puts the centre at 260 on the
// horizon, 185 halfway down and 160 at the bottom, where the car sits.
double TrackCentre(const View& v, double y) {
    const double nearness = (y - v.horizon) / (RideHeight - v.horizon);
    return 160 + v.curve * (1 - nearness) * (1 - nearness);
}

} // namespace

void DrawGround(Canvas& c, const View& v) {
    const int grass = RampOf("grass");
    for (int y = v.horizon; y < RideHeight; ++y) {
        const double z = DepthOf(v, y);
        // Adding the travel brings the stripes nearer as the car moves. A light and a dark one
        // span 12 units, eight pairs a lap.
        const bool band = int(std::floor((z + v.travel) / 6.0)) % 2 != 0;
        const double haze = std::fmin(1.0, z / 40.0);
        for (int x = 0; x < RideWidth; ++x)
            c.Put(x, y, Shade(grass, (band ? 0.48 : 0.6) + haze * 0.3 + Hash(x, y) * 0.06, x, y));
    }
}

void DrawTrack(Canvas& c, const View& v) {
    const int rail = RampOf("rail"), sleeper = RampOf("sleeper");
    // Each row is painted as ballast, then sleeper, then rails, each over the one before.
    for (int y = v.horizon + 2; y < RideHeight; ++y) {
        const double z = DepthOf(v, y), scale = UnitPixels / z;
        const double cx = TrackCentre(v, y), half = scale;
        // the ballast under the sleepers, a shade of the ground's own colour
        for (int x = int(cx - half * 1.6); x <= int(cx + half * 1.6); ++x)
            c.Put(x, y, Shade(rail, 0.12 + Hash(x, y) * 0.25 + (std::abs(x - cx) > half * 1.45 ? 0.12 : 0), x, y));
        // Sleepers are 0.5 deep and 1.5 apart; 3000 is a multiple of 1.5 and so does not move
        // them.
        const double along = std::fmod(z + v.travel + 3000, 1.5);
        if (along < 0.5) {
            const double reach = half * 1.35;
            const bool edge = along > 0.5 - 0.5 / (z * 0.7 + 0.5); // the sleeper's near face
            for (int x = int(cx - reach); x <= int(cx + reach); ++x)
                c.Put(x, y, Shade(sleeper, edge ? 0.3 : 0.7 + Hash(x, int(z * 40)) * 0.2, x, y));
        }
        // Far rails would be thinner than a pixel, so they are held at one.
        const double width = std::max(1.0, scale * 0.12);
        for (int side : {-1, 1}) {
            const double x0 = cx + side * half - width / 2;
            for (int x = int(std::floor(x0)); x <= int(std::floor(x0 + width)); ++x)
                c.Put(x, y, Shade(rail, x < x0 + width * 0.45 ? 0.95 : 0.5, x, y));
            c.Put(int(std::floor(x0 + width)) + 1, y, Shade(rail, 0.15, int(x0), y));
        }
    }
}

namespace {

void DrawFir(Canvas& c, int cx, int base, int h, int seed) {
    const int tree = RampOf("tree"), trunk = RampOf("trunk");
    for (int y = base - h / 6; y <= base; ++y)
        for (int x = cx - std::max(1, h / 24); x <= cx + std::max(1, h / 24); ++x)
            c.Put(x, y, Shade(trunk, x <= cx ? 0.6 : 0.3, x, y));
    const int top = base - h;
    for (int y = top; y < base - h / 6; ++y) {
        const double t = double(y - top) / h;
        const double tier = std::fmod(t * 4, 1.0); // four tiers of branches
        // Each tier widens downwards and then snaps back, which gives the jagged edge: at a height
        // of 60, half drops from about 9.6 in row 14 to 5.6 in row 15.
        const double half = h * 0.33 * (0.35 + 0.65 * t) * (0.55 + 0.45 * tier);
        for (int x = int(cx - half); x <= int(cx + half); ++x) {
            // Near the tip half can be below 1, and the floor keeps the shading from swinging too
            // far.
            const double across = (x - cx) / std::max(1.0, half);
            c.Put(x, y, Shade(tree, 0.62 - across * 0.3 - tier * 0.15 + Hash(x + seed, y) * 0.1, x, y));
        }
    }
}

} // namespace

namespace {

void DrawRoundTree(Canvas& c, int cx, int base, int h, int seed) {
    const int leaves = RampOf("leaves"), trunk = RampOf("trunk");
    for (int y = base - h / 2; y <= base; ++y)
        for (int x = cx - std::max(1, h / 14); x <= cx + std::max(1, h / 14); ++x)
            c.Put(x, y, Shade(trunk, x <= cx ? 0.6 : 0.3, x, y));
    // The crown's top is at base - h and its bottom at about 0.28 h above the base. The trunk
    // reaches up to half the height, so the crown, painted later, hides its end.
    const double r = h * 0.36, cy = base - h + r;
    for (int y = int(cy - r); y <= int(cy + r); ++y)
        for (int x = int(cx - r); x <= int(cx + r); ++x) {
            const double dx = (x - cx) / r, dy = (y - cy) / r;
            // Seven whole waves round the crown close without a step where the angle jumps; the
            // seed turns them.
            const double bump = 0.12 * std::sin(std::atan2(dy, dx) * 7 + seed);
            if (dx * dx + dy * dy > (1 + bump) * (1 + bump)) continue;
            c.Put(x, y, Shade(leaves, 0.6 - (dx + dy) * 0.3 + (Hash(x, y + seed) > 0.85 ? 0.15 : 0), x, y));
        }
}

} // namespace

// Trees beside the track, every 8 units: twelve a lap, the same twelve every lap.
void DrawTrackside(Canvas& c, const View& v) {
    const double spacing = 8, offset = std::fmod(v.travel, spacing);
    // When offset falls back to 0, passed goes up by one, so a tree keeps its index: at travel 7.9
    // tree 3 is k = 3 at depth 16.1, at travel 8 it is k = 2 at depth 16.
    const int passed = int(std::floor(v.travel / spacing + 1e-9));
    // From far to near, so that near trees cover those behind.
    for (int k = 9; k >= 1; --k) {
        const double z = k * spacing - offset;
        // Only k = 1 can come this close; dropping it keeps the divisions by z bounded.
        if (z < 1.6) continue;
        const int index = (k + passed) % 12, side = index % 2 ? -1 : 1;
        // Trunks stand 3.2 to 5.7 units from the centre, clear of the ballast, which ends at 1.6.
        const double lateral = side * (3.2 + 2.5 * Hash(index, 1));
        // This is DepthOf turned round, so the tree stands on the ground row of its own depth.
        const int base = v.horizon + int(CameraHeight / z);
        const int x = int(TrackCentre(v, base) + lateral * UnitPixels / z);
        // At depth 8 a tree is 31 to 49 pixels high; at the greatest depth, 72, it still has 3, so
        // the drawing never divides by a zero height.
        const int h = int((3.5 + 2 * Hash(index, 2)) * UnitPixels / z);
        if (Hash(index, 3) < 0.55) DrawFir(c, x, base, h, index);
        else DrawRoundTree(c, x, base, h, index);
    }
}

} // namespace ride
