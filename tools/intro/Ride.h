// The intro's rollercoaster ride: frames seen from the front car, through hills, trees and
// mountains under a sky with a sun. A frame is a phase of one lap (0 up to 1), and every
// motion is periodic in it, so the last frame runs on into the first.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

constexpr int RideWidth = 320;
constexpr int RideHeight = 200;
constexpr int RideFrames = 48;       // one lap
constexpr uint16_t RideSpeed = 5;    // 1/70 s per frame: 14 frames a second

using RidePalette = std::array<uint8_t, 768>;  // red, green, blue per colour, each 0..63

RidePalette MakeRidePalette();
std::vector<uint8_t> RenderRideFrame(double phase);
