// The pixel font of the game's lettering and the masks that texts are drawn through.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct Mask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> on;
    Mask() = default;
    Mask(int w, int h) : width(w), height(h), on(size_t(w) * h, 0) {}
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && on[size_t(y) * width + x]; }
    void Set(int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height) on[size_t(y) * width + x] = 1;
    }
};

struct Font {
    static constexpr int Rows = 9; // capitals fill rows 0..6, descenders 7..8
    static constexpr int CapRows = 7;
    std::map<char32_t, Mask> glyphs;

    // Width in unscaled pixels, one column between glyphs.
    int Measure(const std::u32string& text) const;
    // The text at a whole-number scale; bold widens every stroke by one column before scaling.
    Mask Render(const std::u32string& text, int scale, bool bold) const;
};

Font ReadFont(const std::filesystem::path& path);
std::u32string FromUtf8(const std::string& text);
