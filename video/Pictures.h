// PCX pictures and the palette file.
#pragma once

#include <string>

#include "video/Video.h"

void LoadPicture(int16_t x, int16_t y, const std::string& name, Palette& palette, PageHandle page);
void OverlayPicture(int16_t x, int16_t y, const std::string& name, Palette& palette, PageHandle page);
void LoadPaletteFile(const std::string& name, Palette& palette);
