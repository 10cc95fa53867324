// Minimal until the picture reader lands: no picture is ever found.
#include "video/Pictures.h"

void LoadPicture(int16_t, int16_t, const std::string&, Palette&, PageHandle) {}
void OverlayPicture(int16_t, int16_t, const std::string&, Palette&, PageHandle) {}
void LoadPaletteFile(const std::string&, Palette&) {}
