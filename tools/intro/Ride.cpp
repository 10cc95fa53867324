/*
 * Turns a recipe's text into the colour table and the pixels of the lap's frames. ParseRideRecipe
 * reads and checks the settings, LetterRideCaption adds the caption's ink, and RenderRideFrame
 * works out a View from the phase and hands it with a fresh canvas to the drawing functions.
 * Pixels hold palette slots from RampOf and MakeRidePalette fills the same slots, so both hang on
 * the order of Names. Nothing carries over between frames, so they can be rendered in any order.
 */
#include "tools/intro/Ride.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "tools/intro/RideDraw.h"

namespace ride {

// The place in this list fixes a colour's eight palette slots: car has 40 to 47 and lamp, the
// 24th, 224 to 231. 256 slots leave room for 27 names at most.
const std::vector<std::string> Names = {
    "car",           "trim",         "sun",           "cloud",          "mountain",     "snow",
    "hill",          "tree",         "leaves",        "trunk",          "grass",        "rail",
    "sleeper",       "outline",      "eye",           "letters",        "rider-leader", "rider-tunneller",
    "rider-builder", "rider-digger", "rider-blaster", "rider-switcher", "hat",          "lamp",
};

} // namespace ride

namespace {

using namespace ride;

// Every motion is a whole number of turns of the lap, so the last frame runs into the first.
View ViewAt(const RideRecipe& r, double phase) {
    View v{phase, 0, 0, 0, 0};
    v.horizon = int(std::lround(84 + r.climbRows * (std::sin(TwoPi * phase) + 0.3 * std::sin(3 * TwoPi * phase))));
    v.shift = r.turnPixels * (std::sin(TwoPi * phase) + 0.35 * std::sin(2 * TwoPi * phase));
    v.curve = r.bendPixels * (std::cos(TwoPi * phase) + 0.35 * std::sin(2 * TwoPi * phase + 1));
    // The same twelve trees return after 96 units, so another distance must be a multiple of 96 to
    // keep the lap closed.
    v.travel = 96.0 * phase; // a whole number of sleeper, stripe and tree spacings a lap
    return v;
}

Rgb ReadRgb(std::istream& words) {
    Rgb rgb{};
    for (uint8_t& level : rgb) {
        // A missing level leaves v at -1, so a line that ends too early is refused as well.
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
    // MakeRidePalette looks names up with at(), so a gap is reported here first.
    for (const std::string& name : Names)
        if (!recipe.colours.count(name)) throw std::runtime_error("colour " + name + " not given");
    if (recipe.frames < 1) throw std::runtime_error("a ride has frames");
    return recipe;
}

// DrawCar paints captionInk and does not read the caption text, so this has to run after parsing
// and before rendering.
void LetterRideCaption(RideRecipe& recipe, const Font& font) {
    recipe.captionInk = font.Render(FromUtf8(recipe.caption), 1, true);
}

RidePalette MakeRidePalette(const RideRecipe& recipe) {
    RidePalette palette{};
    // Dividing by 31 puts skyHigh exactly in slot 1 and skyLow exactly in slot 32.
    for (int i = 0; i < SkySteps; ++i)
        for (size_t k = 0; k < 3; ++k)
            palette[size_t(1 + i) * 3 + k] =
                uint8_t(recipe.skyHigh[k] + (recipe.skyLow[k] - recipe.skyHigh[k]) * i / (SkySteps - 1));
    for (const std::string& name : Names)
        for (int s = 0; s < Shades; ++s)
            for (size_t k = 0; k < 3; ++k) {
                // A level of 40 runs from 14 at step 0 through 40 at step 5 to 52 at step 7,
                // halfway to 63.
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
