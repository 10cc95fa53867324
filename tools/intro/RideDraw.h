// The ride's drawing, shared by its parts: the palette's layout, dithered shades, the canvas
// and the view of one frame.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/intro/Ride.h"

namespace ride {

constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2 * Pi;

// The sky takes colours 1..32 from high up to the horizon; every named colour gets a ramp
// of eight shades from NamedFirst on, dark to light, the colour as given at step 5.
constexpr int SkySteps = 32;
constexpr int NamedFirst = 40;
constexpr int Shades = 8;
constexpr int Given = 5;

// The named colours, in the order of their ramps in the palette.
extern const std::vector<std::string> Names;

inline int RampOf(const std::string& name) {
    return NamedFirst + Shades * int(std::find(Names.begin(), Names.end(), name) - Names.begin());
}

inline double Clamp01(double v) { return std::fmax(0.0, std::fmin(1.0, v)); }

// 0 <= value < 1, the ordered-dither threshold of a pixel.
inline double Bayer(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (m[y & 3][x & 3] + 0.5) / 16.0;
}

// Step v (0..1) of a named ramp, dithered between its two nearest shades.
inline uint8_t Shade(int ramp, double v, int x, int y) {
    const double s = Clamp01(v) * (Shades - 1);
    const int low = int(s);
    return uint8_t(ramp + std::min(Shades - 1, low + (s - low > Bayer(x, y) ? 1 : 0)));
}

inline double Hash(int a, int b) {
    uint32_t h = uint32_t(a) * 374761393u + uint32_t(b) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65536.0;
}

struct Canvas {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(RideWidth * RideHeight), 0);
    void Put(int x, int y, uint8_t c) {
        if (x >= 0 && x < RideWidth && y >= 0 && y < RideHeight) pixels[size_t(y * RideWidth + x)] = c;
    }
};

struct View {
    double phase;
    int horizon;   // row of the horizon: the car climbs and drops
    double shift;  // sideways turn of the view, in pixels of the far scenery
    double curve;  // how far the track bends away at the horizon
    double travel; // distance along the track
};

// The scenery, far to near, then the track.
void DrawSky(Canvas& c, const View& v);
void DrawClouds(Canvas& c, const View& v);
void DrawSun(Canvas& c, const View& v);
void DrawMountains(Canvas& c, const View& v);
void DrawHills(Canvas& c, const View& v);
void DrawGround(Canvas& c, const View& v);
void DrawTrackside(Canvas& c, const View& v);
void DrawTrack(Canvas& c, const View& v);
// The front car with the riders and the caption.
void DrawCar(Canvas& c, const View& v, const RideRecipe& recipe);

} // namespace ride
