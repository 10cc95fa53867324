// F12's pictures: named by the date and a number, never over an earlier one.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

// Sharp 4:3: every pixel 5 columns wide and 6 rows high, so 320 x 200 shows as 1600 x 1200.
constexpr int ShownScreenshotWidth = 1600, ShownScreenshotHeight = 1200;

// Writes the screen in its DAC's colours into `dir` as pibbets-YYYY-MM-DD-NNN.png, the
// first number of that day not yet taken, at the 4:3 shape shown or as the 320 x 200
// picture. The file's path, or empty with `error` set.
std::filesystem::path WriteScreenshot(const std::filesystem::path& dir, const uint8_t* screen, const uint8_t* dac,
                                      bool shownShape, std::time_t when, std::string& error);
// The same of 320 x 200 RGB pixels: the screen with what a host draws over it.
std::filesystem::path WriteScreenshotRgb(const std::filesystem::path& dir, const std::vector<uint8_t>& rgb,
                                         bool shownShape, std::time_t when, std::string& error);
