#include "tools/intro/Ride.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2 * Pi;

// Colour numbers of the ride's palette.
enum Colour : uint8_t {
    Sky = 1, // 1..16, from high up to the horizon
    Sun = 17,
    Cloud = 18,
    Mountain = 21,
    MountainSnow = 23,
    Hill = 25,
    HillDark = 26,
    Tree = 27,
    Trunk = 28,
    Grass = 29,
    GrassDark = 30,
    Rail = 34,
    RailShade = 35,
    Sleeper = 37,
    Post = 39,
    PostStripe = 40,
    Car = 42,
    CarDark = 43,
    CarTrim = 44,
    Lamp = 45,
    Head = 46,
    Eye = 47,
    Pupil = 48,
};

const std::map<std::string, Colour> ColourNames = {
    {"sun", Sun},
    {"cloud", Cloud},
    {"mountain", Mountain},
    {"mountain-shade", Colour(22)},
    {"snow", MountainSnow},
    {"hill", Hill},
    {"hill-shade", HillDark},
    {"tree", Tree},
    {"trunk", Trunk},
    {"grass", Grass},
    {"grass-shade", GrassDark},
    {"rail", Rail},
    {"rail-shade", RailShade},
    {"sleeper", Sleeper},
    {"post", Post},
    {"post-stripe", PostStripe},
    {"car", Car},
    {"car-shade", CarDark},
    {"trim", CarTrim},
    {"lamp", Lamp},
    {"head", Head},
    {"eye", Eye},
    {"pupil", Pupil},
};

struct View {
    double phase;
    int horizon;   // row of the horizon: the car climbs and drops
    double shift;  // sideways turn of the view, in pixels of the far scenery
    double curve;  // how far the track bends away at the horizon
    double travel; // distance along the track
};

View ViewAt(const RideRecipe& r, double phase) {
    View v{phase, 0, 0, 0, 0};
    v.horizon =
        static_cast<int>(std::lround(78 + r.climbRows * (std::sin(TwoPi * phase) + 0.3 * std::sin(3 * TwoPi * phase))));
    v.shift = r.turnPixels * (std::sin(TwoPi * phase) + 0.35 * std::sin(2 * TwoPi * phase));
    v.curve = r.bendPixels * (std::cos(TwoPi * phase) + 0.35 * std::sin(2 * TwoPi * phase + 1));
    v.travel = 96.0 * phase; // a whole number of sleeper and post spacings a lap
    return v;
}

void Put(std::vector<uint8_t>& p, int x, int y, uint8_t c) {
    if (x >= 0 && x < RideWidth && y >= 0 && y < RideHeight) p[static_cast<size_t>(y * RideWidth + x)] = c;
}

void Span(std::vector<uint8_t>& p, int y, int x0, int x1, uint8_t c) {
    for (int x = std::max(0, x0); x <= std::min(RideWidth - 1, x1); ++x) Put(p, x, y, c);
}

// A periodic skyline: `period` pixels wide, so the turn can wrap around it.
double Skyline(double x, double scale, double seed) {
    return scale * (0.55 + 0.25 * std::sin(x * TwoPi / 320 + seed) + 0.15 * std::sin(x * TwoPi * 3 / 320 + 2 * seed) +
                    0.05 * std::sin(x * TwoPi * 7 / 320 + seed));
}

void DrawSky(std::vector<uint8_t>& p, const View& v) {
    for (int y = 0; y < RideHeight; ++y) {
        int band = std::clamp(15 - (v.horizon - y) / 6, 0, 15);
        Span(p, y, 0, RideWidth - 1, static_cast<uint8_t>(Sky + band));
    }
    int sunX = static_cast<int>(230 - v.shift * 0.15), sunY = v.horizon - 62;
    for (int dy = -13; dy <= 13; ++dy)
        for (int dx = -13; dx <= 13; ++dx)
            if (dx * dx + dy * dy <= 169) Put(p, sunX + dx, sunY + dy, Sun);
    for (int c = 0; c < 3; ++c) {
        int cx = static_cast<int>(std::fmod(60 + 120 * c - v.shift * 0.25 + 3200, 400)) - 40;
        int cy = v.horizon - 45 - 12 * c;
        for (int dy = -5; dy <= 5; ++dy)
            Span(p, cy + dy, cx - 22 + std::abs(dy) * 2, cx + 22 - std::abs(dy) * 2, Cloud);
    }
}

void DrawScenery(std::vector<uint8_t>& p, const View& v) {
    for (int x = 0; x < RideWidth; ++x) {
        double far = x + v.shift * 0.4, near = x + v.shift;
        int mountain = v.horizon - static_cast<int>(Skyline(far, 46, 0.7));
        int hill = v.horizon - static_cast<int>(Skyline(near, 22, 2.1));
        for (int y = mountain; y < v.horizon; ++y)
            Put(p, x, y, y < mountain + 5 ? MountainSnow : (y < v.horizon - 12 ? Mountain : Colour(22)));
        for (int y = hill; y < v.horizon; ++y) Put(p, x, y, y < hill + 3 ? Hill : HillDark);
        // A tree on the hills every 40 pixels of the near scenery.
        double inTree = std::fmod(near + 32000, 40.0);
        if (inTree < 9) {
            int half = static_cast<int>(4.5 - std::abs(inTree - 4.5));
            for (int y = hill - 18 + (4 - half) * 3; y < hill - 4; ++y) Put(p, x, y, Tree);
            if (std::abs(inTree - 4.5) < 1) Span(p, hill - 4, x, x, Trunk), Span(p, hill - 3, x, x, Trunk);
        }
    }
}

// Pseudo-3D ground: row y lies at depth CameraHeight / (y - horizon).
constexpr double CameraHeight = 90;

double DepthOf(const View& v, int y) { return CameraHeight / std::max(1, y - v.horizon); }

int TrackCentre(const View& v, int y) {
    double nearness = static_cast<double>(y - v.horizon) / (RideHeight - v.horizon);
    return static_cast<int>(160 + v.curve * (1 - nearness) * (1 - nearness));
}

void DrawGround(std::vector<uint8_t>& p, const View& v) {
    for (int y = v.horizon; y < RideHeight; ++y) {
        double z = DepthOf(v, y);
        bool dark = static_cast<int>(std::floor((z + v.travel) / 6.0)) % 2 != 0;
        Span(p, y, 0, RideWidth - 1, dark ? GrassDark : Grass);
    }
}

void DrawTrack(std::vector<uint8_t>& p, const View& v) {
    for (int y = v.horizon + 1; y < RideHeight; ++y) {
        double z = DepthOf(v, y);
        int cx = TrackCentre(v, y), half = static_cast<int>(60.0 / z), rail = std::max(1, half / 10);
        bool sleeper = std::fmod(z + v.travel + 3000, 1.5) < 0.45;
        if (sleeper) Span(p, y, cx - half - rail * 2, cx + half + rail * 2, Sleeper);
        for (int side : {-1, 1}) {
            int x = cx + side * half;
            Span(p, y, x - rail, x + rail, Rail);
            Put(p, x + rail + 1, y, RailShade);
        }
    }
}

// Posts under the rails every 8 units of track, striped, nearer ones longer.
void DrawPosts(std::vector<uint8_t>& p, const View& v) {
    for (int k = 1; k <= 6; ++k) {
        double z = k * 8.0 - std::fmod(v.travel, 8.0);
        int y = v.horizon + static_cast<int>(CameraHeight / z);
        if (y >= RideHeight) continue;
        int half = static_cast<int>(60.0 / z) + static_cast<int>(90.0 / z);
        int width = std::max(1, static_cast<int>(6.0 / z));
        int length = static_cast<int>(400.0 / z);
        for (int side : {-1, 1}) {
            int x = TrackCentre(v, y) + side * half;
            for (int dy = 0; dy < length; ++dy)
                Span(p, y + dy, x - width, x + width, (dy / std::max(2, length / 6)) % 2 ? PostStripe : Post);
        }
    }
}

// The front of our car with the Leader looking over its edge.
void DrawCar(std::vector<uint8_t>& p) {
    for (int y = 168; y < RideHeight; ++y) {
        int inset = std::max(0, 40 - (y - 168) * 3);
        Span(p, y, inset, RideWidth - 1 - inset, y < 172 ? CarTrim : (y > 190 ? CarDark : Car));
    }
    for (int lamp : {60, 260})
        for (int dy = -4; dy <= 4; ++dy) Span(p, 182 + dy, lamp - 6 + std::abs(dy), lamp + 6 - std::abs(dy), Lamp);
    for (int dy = -16; dy <= 0; ++dy) {
        int half = static_cast<int>(std::sqrt(256.0 - dy * dy));
        Span(p, 168 + dy, 160 - half, 160 + half, Head);
    }
    // The Leader's crown: a band with three points.
    Span(p, 153, 150, 170, CarTrim), Span(p, 154, 150, 170, CarTrim);
    for (int point : {151, 160, 169})
        for (int dy = 1; dy <= 4; ++dy) Span(p, 153 - dy, point - (4 - dy) / 2, point + (4 - dy) / 2, CarTrim);
    for (int eye : {152, 168}) {
        for (int dy = -3; dy <= 3; ++dy) Span(p, 160 + dy, eye - 3 + std::abs(dy) / 2, eye + 3 - std::abs(dy) / 2, Eye);
        Span(p, 159, eye, eye + 1, Pupil), Span(p, 160, eye, eye + 1, Pupil);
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
        if (!ColourNames.count(name)) throw std::runtime_error("no colour " + name);
        r.colours[name] = ReadRgb(words);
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
    for (const auto& [name, colour] : ColourNames)
        if (!recipe.colours.count(name)) throw std::runtime_error("colour " + name + " not given");
    if (recipe.frames < 1) throw std::runtime_error("a ride has frames");
    return recipe;
}

RidePalette MakeRidePalette(const RideRecipe& recipe) {
    RidePalette palette{};
    for (int i = 0; i < 16; ++i)
        for (size_t k = 0; k < 3; ++k)
            palette[static_cast<size_t>(Sky + i) * 3 + k] =
                static_cast<uint8_t>(recipe.skyHigh[k] + (recipe.skyLow[k] - recipe.skyHigh[k]) * i / 15);
    for (const auto& [name, colour] : ColourNames)
        for (size_t k = 0; k < 3; ++k) palette[static_cast<size_t>(colour) * 3 + k] = recipe.colours.at(name)[k];
    return palette;
}

std::vector<uint8_t> RenderRideFrame(const RideRecipe& recipe, double phase) {
    std::vector<uint8_t> pixels(static_cast<size_t>(RideWidth * RideHeight), 0);
    View v = ViewAt(recipe, phase);
    DrawSky(pixels, v);
    DrawScenery(pixels, v);
    DrawGround(pixels, v);
    DrawTrack(pixels, v);
    DrawPosts(pixels, v);
    DrawCar(pixels);
    return pixels;
}
