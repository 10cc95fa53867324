// Screens as PNG files: the VGA window shown through the DAC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 320 x 200 RGB bytes of a screen in its DAC's colours (6-bit components widened to 8).
std::vector<uint8_t> ScreenToRgb(const uint8_t* screen, const uint8_t* dac);
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
// The same with a fourth byte per pixel, its opacity.
bool WritePngRgba(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
// Reads an 8-bit RGB or RGBA PNG as RGB; false when it cannot.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb);
bool ReadPngRgba(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba);
