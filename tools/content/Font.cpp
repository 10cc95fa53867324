/*
 * Parses a text description of glyphs into masks and joins those masks into lines of lettering.
 * ReadFont cuts the source into blocks and ToMask converts them; Measure and Render then find
 * glyphs by character code through Glyph, which throws when one is absent. Glyph names and drawn
 * text both go through FromUtf8, so their codes agree.
 */
#include "tools/content/Font.h"

#include "tools/content/Source.h"

std::u32string FromUtf8(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // The lead byte keeps fewer bits the longer the sequence is. For C3 A9, extra is 1, C3
        // gives 3, and 3 * 64 + 0x29 makes 0xE9.
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (++i; extra > 0 && i < text.size(); --extra, ++i)
            code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        out.push_back(code);
    }
    return out;
}

namespace {

const Mask& Glyph(const Font& font, char32_t c) {
    const auto it = font.glyphs.find(c);
    if (it == font.glyphs.end()) throw ContentError("the font has no glyph for code " + std::to_string(c));
    return it->second;
}

Mask ToMask(const std::vector<const SourceLine*>& rows) {
    int width = 0;
    // The longest row sets the width, so shorter rows count as blank on the right. Height is fixed
    // at Rows; further rows are ignored.
    for (const SourceLine* row : rows) width = std::max(width, int(row->text.size()));
    Mask mask(width, Font::Rows);
    for (size_t y = 0; y < rows.size() && y < Font::Rows; ++y)
        for (size_t x = 0; x < rows[y]->text.size(); ++x)
            if (rows[y]->text[x] == '#') mask.Set(int(x), int(y));
    return mask;
}

} // namespace

int Font::Measure(const std::u32string& text) const {
    int width = 0;
    for (char32_t c : text) width += Glyph(*this, c).width + 1;
    // The gap after the last glyph is taken off: widths 5 and 3 give 5 + 1 + 3 = 9.
    return text.empty() ? 0 : width - 1;
}

Mask Font::Render(const std::u32string& text, int scale, bool bold) const {
    // One more column per glyph must match the extra advance below, or the last strokes would be
    // cut off: the 9 columns above become 11 in bold.
    const int boldColumns = bold ? int(text.size()) : 0;
    Mask line(Measure(text) + boldColumns, Rows);
    int x = 0;
    for (char32_t c : text) {
        const Mask& glyph = Glyph(*this, c);
        for (int gy = 0; gy < glyph.height; ++gy)
            for (int gx = 0; gx < glyph.width; ++gx)
                if (glyph.At(gx, gy)) {
                    line.Set(x + gx, gy);
                    if (bold) line.Set(x + gx + 1, gy);
                }
        x += glyph.width + 1 + (bold ? 1 : 0);
    }
    // Integer division maps a block of scale by scale pixels back to one source pixel.
    Mask scaled(line.width * scale, line.height * scale);
    for (int y = 0; y < scaled.height; ++y)
        for (int sx = 0; sx < scaled.width; ++sx)
            if (line.At(sx / scale, y / scale)) scaled.Set(sx, y);
    return scaled;
}

Font ReadFont(const std::filesystem::path& path) {
    Font font;
    const std::vector<SourceLine> lines = ReadSource(path);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].text.rfind("glyph ", 0) != 0) continue;
        const std::string name = lines[i].text.substr(6);
        if (name.empty()) lines[i].Fail("a glyph needs a name");
        // Apart from "space", the first character of the name is the code. A later glyph with the
        // same code replaces the earlier one.
        const char32_t code = name == "space" ? U' ' : FromUtf8(name).at(0);
        // The pointers refer into lines, which stays unchanged while they are used. Collecting
        // rows also advances i, so the outer loop resumes after the block.
        std::vector<const SourceLine*> rows;
        while (i + 1 < lines.size() && !lines[i + 1].text.empty()) rows.push_back(&lines[++i]);
        if (rows.empty()) lines[i].Fail("a glyph needs rows");
        font.glyphs[code] = ToMask(rows);
    }
    return font;
}
