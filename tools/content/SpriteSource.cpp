/*
 * Reads sprite text into a book, then builds the images of a set from it. ReadInto only stores
 * frames, headgear and colour names; bases, symbols and colours are looked up when BuildSpriteSet
 * runs Compose and ToImage, so definitions may come in any order. The finished book is only read
 * from then on.
 */
#include "tools/content/SpriteSource.h"

#include <algorithm>

#include "tools/content/Source.h"

namespace {

// Rows up to the next blank line.
std::vector<std::string> GridAfter(const std::vector<SourceLine>& lines, size_t& i) {
    // Raw text is used because '#' and blanks in a row are symbols here. The index stops on the
    // last row taken, so the caller's own ++i moves past it.
    std::vector<std::string> rows;
    while (i + 1 < lines.size() && !lines[i + 1].text.empty()) rows.push_back(lines[++i].text);
    return rows;
}

FrameSource ReadFrameHeader(const SourceLine& line) {
    FrameSource frame;
    // Words 0 and 1 are the keyword and the name. Each ++w takes an argument: in "frame a base b
    // head 4 -2", base is word 2 and head is word 4.
    for (size_t w = 2; w < line.words.size(); ++w) {
        if (line.words[w] == "base") {
            frame.base = line.Word(++w);
        } else if (line.words[w] == "head") {
            frame.head = true;
            frame.headX = line.Int(++w);
            frame.headY = line.Int(++w);
        } else {
            line.Fail("a frame takes: base NAME, head X Y");
        }
    }
    return frame;
}

void ReadInto(const std::filesystem::path& path, SpriteBook& book, bool keepSets) {
    const std::vector<SourceLine> lines = ReadSource(path);
    for (size_t i = 0; i < lines.size(); ++i) {
        const SourceLine& line = lines[i];
        if (line.words.empty()) continue;
        const std::string& word = line.words[0];
        if (word == "include") {
            // The path is relative to the including file. Passing false drops the sets of included
            // files at any depth, while their legend, frames and headgear go into the same book,
            // where a later definition replaces an earlier one.
            ReadInto(path.parent_path() / line.Word(1), book, false);
        } else if (word == "legend") {
            // Only empty text ends a legend; a comment-only line is skipped, whereas it ends a
            // set.
            while (i + 1 < lines.size() && !lines[i + 1].text.empty())
                if (const SourceLine& entry = lines[++i]; !entry.words.empty()) {
                    if (entry.words.size() != 2 || entry.words[0].size() != 1) entry.Fail("legend: SYMBOL COLOUR");
                    book.legend[entry.words[0][0]] = entry.words[1];
                }
        } else if (word == "frame") {
            FrameSource frame = ReadFrameHeader(line);
            frame.rows = GridAfter(lines, i);
            book.frames[line.Word(1)] = frame;
        } else if (word == "headgear") {
            book.headgear = GridAfter(lines, i);
        } else if (word == "set") {
            SpriteSetSource set{line.Word(1), {}};
            while (i + 1 < lines.size() && !lines[i + 1].words.empty())
                for (const std::string& name : lines[++i].words) set.frames.push_back(name);
            if (keepSets) book.sets.push_back(set);
        } else {
            line.Fail("unknown word " + word);
        }
    }
}

void Lay(std::vector<std::string>& grid, const std::vector<std::string>& rows, int dx, int dy) {
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) {
            // The casts keep negative offsets signed: with dy = -2, row 1 lands on -1 and is
            // clipped, row 2 lands on 0.
            const int gx = int(x) + dx, gy = int(y) + dy;
            if (rows[y][x] == '.' || gy < 0 || gy >= int(grid.size()) || gx < 0 || gx >= int(grid[gy].size())) continue;
            grid[gy][gx] = rows[y][x];
        }
}

std::vector<std::string> Compose(const SpriteBook& book, const std::string& name, bool withHeadgear) {
    const auto it = book.frames.find(name);
    if (it == book.frames.end()) throw ContentError("no sprite frame named " + name);
    const FrameSource& frame = it->second;
    // The base is composed without headgear, so it is laid once, at the position given by the
    // frame asked for.
    std::vector<std::string> grid = frame.base.empty() ? frame.rows : Compose(book, frame.base, false);
    // Without a base the grid is the frame's own rows, so this also checks that they are equally
    // long, which ToImage needs as it takes the width from the first row.
    for (const std::string& row : frame.rows)
        if (row.size() != grid.front().size() || frame.rows.size() != grid.size())
            throw ContentError("frame " + name + " is not a rectangle the size of its base");
    // Over a base, headgear goes on before the frame's rows, which can then cover it; without a
    // base it covers them.
    if (withHeadgear && frame.head) Lay(grid, book.headgear, frame.headX, frame.headY);
    if (!frame.base.empty()) Lay(grid, frame.rows, 0, 0);
    return grid;
}

Image ToImage(const SpriteBook& book, const std::vector<std::string>& grid, const GamePaletteSource& palette) {
    Image image(int(grid.front().size()), int(grid.size()));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const char symbol = grid[y][x];
            if (symbol == '.') continue;
            const auto entry = book.legend.find(symbol);
            if (entry == book.legend.end()) throw ContentError(std::string("no colour for symbol ") + symbol);
            image.Put(x, y, static_cast<uint8_t>(palette.Colour(entry->second)));
        }
    return image;
}

} // namespace

SpriteBook ReadSpriteBook(const std::filesystem::path& path) {
    SpriteBook book;
    ReadInto(path, book, true);
    return book;
}

std::vector<Image> BuildSpriteSet(const SpriteBook& book, const SpriteSetSource& set,
                                  const GamePaletteSource& palette) {
    std::vector<Image> frames;
    for (std::string name : set.frames) {
        const bool mirror = name.back() == '>';
        if (mirror) name.pop_back();
        std::vector<std::string> grid = Compose(book, name, true);
        // Mirroring the composed grid turns the headgear along with the frame: in a row of 16,
        // column 3 moves to 12.
        if (mirror)
            for (std::string& row : grid) std::reverse(row.begin(), row.end());
        frames.push_back(ToImage(book, grid, palette));
    }
    return frames;
}
