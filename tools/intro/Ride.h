// The intro's rollercoaster ride: frames seen from the front car, through hills, trees and
// mountains under a sky with a sun. A frame is a phase of one lap (0 up to 1), and every
// motion is periodic in it, so the last frame runs on into the first.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "tools/content/Font.h"

constexpr int RideWidth = 320;
constexpr int RideHeight = 200;

using RidePalette = std::array<uint8_t, 768>; // red, green, blue per colour, each 0..63

using Rgb = std::array<uint8_t, 3>;

// The ride's recipe, one setting a line:
//   frames N | speed N (1/70 s a frame) | climb ROWS | turn PIXELS | bend PIXELS
//   sky R G B > R G B           the sky from high up down to the horizon
//   colour NAME R G B           every colour the drawing names (levels 0..63)
//   text WORDS                  the lettering on the car
struct RideRecipe {
    int frames = 48;
    uint16_t speed = 5;
    double climbRows = 26;   // how far the horizon rises and falls over a lap
    double turnPixels = 260; // how far the far scenery swings with the turns
    double bendPixels = 110; // how far the track bends away towards the horizon
    Rgb skyHigh{}, skyLow{};
    std::map<std::string, Rgb> colours;
    std::string caption;
    Mask captionInk; // the caption in the game's lettering, set by LetterRideCaption
};

RideRecipe ParseRideRecipe(std::istream& in);
void LetterRideCaption(RideRecipe& recipe, const Font& font);
RidePalette MakeRidePalette(const RideRecipe& recipe);
std::vector<uint8_t> RenderRideFrame(const RideRecipe& recipe, double phase);
