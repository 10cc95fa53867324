// PCX pictures (8 bits per pixel, run-length encoded, 256-colour palette at the end) and
// the palette file. None of them touches the DAC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "video/Video.h"

// A file that cannot be opened or is not an 8-bit PCX leaves page and palette unchanged;
// a read that fails after the header check is a run-time error.
void LoadPicture(int16_t x, int16_t y, const std::string& name, Palette& palette, PageHandle page);
// The same, but pixels of colour 0 leave the page as it was.
void OverlayPicture(int16_t x, int16_t y, const std::string& name, Palette& palette, PageHandle page);
// Any failure is one BEL on standard output; the palette keeps what it held.
void LoadPaletteFile(const std::string& name, Palette& palette);

// The same readers on a file's bytes.
void ReadPictureBytes(const std::vector<uint8_t>& file, int16_t x, int16_t y, Palette& palette, PageHandle page,
                      bool overlay);
void ReadPaletteBytes(const std::vector<uint8_t>& file, Palette& palette);
