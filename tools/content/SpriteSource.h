// Sprite sets from text: frames as grids of symbols, a legend that names their colours,
// headgear laid over the frames that say where a head is, and the sets in file order.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/content/Formats.h"
#include "tools/content/PaletteSource.h"

struct FrameSource {
    std::vector<std::string> rows;
    std::string base;  // frame drawn first; '.' in rows keeps it
    bool head = false; // headgear is laid over at (headX, headY)
    int headX = 0;
    int headY = 0;
};

struct SpriteSetSource {
    std::string file;
    std::vector<std::string> frames; // a trailing '>' mirrors the frame
};

struct SpriteBook {
    std::map<char, std::string> legend;
    std::map<std::string, FrameSource> frames;
    std::vector<std::string> headgear;
    std::vector<SpriteSetSource> sets;
};

SpriteBook ReadSpriteBook(const std::filesystem::path& path);
std::vector<Image> BuildSpriteSet(const SpriteBook& book, const SpriteSetSource& set, const GamePaletteSource& palette);
