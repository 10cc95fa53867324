// Pictures from drawing recipes: one command a line, painted in order on a 320 x 200 page
// that starts as colour 0, the transparent surround of pictures laid over others.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/content/Draw.h"

struct ContentLibrary {
    GamePaletteSource palette;
    Font font;
    std::map<std::string, std::vector<Image>> spriteSets; // by file name
    std::map<std::string, TextStyle> styles;
    // Finished pictures by file name, built on first use.
    std::function<const Image&(const std::string&)> picture;
    // When set, every text is painted as its entry here says (another language's set); a
    // text without an entry is an error.
    const std::map<std::string, std::string>* texts = nullptr;
};

// "original" "translation" pairs, one a line.
std::map<std::string, std::string> ReadTexts(const std::filesystem::path& path);

// The file name a recipe writes: its "file" line.
std::string RecipeTarget(const std::filesystem::path& recipe);
Image PaintRecipe(const std::filesystem::path& recipe, ContentLibrary& library);
