// The program's icon: a creature's frame enlarged, in the game's colours on a clear ground.
#pragma once

#include <filesystem>

#include "tools/content/Formats.h"

// <dir>/<size>x<size>/apps/pibbets.png for the usual icon sizes, as the icon theme lays them out.
void WriteIcons(const std::filesystem::path& dir, const Image& frame, const PaletteBytes& colours);
