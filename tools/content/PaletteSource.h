// The game palette from its text source: named single colours and named ramps.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tools/content/Formats.h"

struct ColourRange {
    int first = 0;
    int count = 1;
    // Index of step i of the range, clamped to it.
    int At(int i) const { return first + (i < 0 ? 0 : (i >= count ? count - 1 : i)); }
};

struct GamePaletteSource {
    PaletteBytes colours{};
    std::map<std::string, ColourRange> ranges;

    // A range by name, or name.a-b for steps a to b of it.
    ColourRange Range(const std::string& name) const;
    // A colour given as an index, a range name (its middle) or name.step.
    int Colour(const std::string& word) const;
};

GamePaletteSource ReadPaletteSource(const std::filesystem::path& path);
