/*
 * Turns the palette text into a table of colour bytes plus named ranges of indices, and answers
 * look-ups by name. ReadPaletteSource fills both from "ramp" and "colour" lines, a single colour
 * becoming a range of one step, so Range and Colour treat the two alike. Lines apply in order, so
 * a later one overwrites the entries and names it shares with an earlier one.
 */
#include "tools/content/PaletteSource.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "tools/content/Source.h"

namespace {

// Components are clamped to 0..63 and rounded to the nearest whole number. The index is not
// checked here; both callers check it first.
void SetEntry(PaletteBytes& colours, int index, double r, double g, double b) {
    const double rgb[3] = {r, g, b};
    for (int c = 0; c < 3; ++c)
        colours[size_t(index) * 3 + c] = static_cast<uint8_t>(std::lround(std::fmin(63.0, std::fmax(0.0, rgb[c]))));
}

// Stops spread evenly over the range; steps between them mix linearly.
void ReadRamp(const SourceLine& line, GamePaletteSource& palette) {
    const int first = line.Int(2), count = line.Int(3);
    const size_t stops = (line.words.size() - 4) / 3;
    if (stops < 1 || (line.words.size() - 4) % 3 != 0 || first < 0 || count < 1 || first + count > 256)
        line.Fail("ramp NAME FIRST COUNT followed by red green blue stops");
    for (int i = 0; i < count; ++i) {
        // Places step i among the stops. With 5 steps and 3 stops t runs 0, 0.5, 1, 1.5, 2, so
        // step 3 mixes stops 1 and 2 half and half. A ramp of one step takes the first stop, which
        // avoids dividing by zero.
        const double t = count == 1 ? 0.0 : double(i) * double(stops - 1) / double(count - 1);
        // On the last step a is already the last stop, so b is held there too instead of reading
        // past the line's words.
        const size_t a = std::min(size_t(t), stops - 1), b = std::min(a + 1, stops - 1);
        const double f = t - double(a);
        double rgb[3];
        for (int c = 0; c < 3; ++c) rgb[c] = line.Int(4 + a * 3 + c) * (1 - f) + line.Int(4 + b * 3 + c) * f;
        SetEntry(palette.colours, first + i, rgb[0], rgb[1], rgb[2]);
    }
    palette.ranges[line.Word(1)] = {first, count};
}

} // namespace

ColourRange GamePaletteSource::Range(const std::string& name) const {
    // name.a-b: steps a to b of a range, kept for later look-ups
    if (const size_t dot = name.find('.'), dash = name.find('-');
        dot != std::string::npos && dash != std::string::npos) {
        // For a range with first 16 and count 16, name.2-5 gives first 18 and count 4. At clamps
        // both ends to the whole range.
        const ColourRange whole = Range(name.substr(0, dot));
        const int a = std::stoi(name.substr(dot + 1, dash - dot - 1)), b = std::stoi(name.substr(dash + 1));
        return {whole.At(a), whole.At(b) - whole.At(a) + 1};
    }
    const auto it = ranges.find(name);
    if (it == ranges.end()) throw ContentError("no colour range named " + name);
    return it->second;
}

// A leading digit means a plain index, so a range whose name starts with a digit can't be reached
// from here. Steps after the dot are clamped by At.
int GamePaletteSource::Colour(const std::string& word) const {
    if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0]))) return std::stoi(word);
    const size_t dot = word.find('.');
    if (dot == std::string::npos) {
        const ColourRange range = Range(word);
        // A range of 16 gives step 8, a single colour step 0.
        return range.At(range.count / 2);
    }
    return Range(word.substr(0, dot)).At(std::stoi(word.substr(dot + 1)));
}

GamePaletteSource ReadPaletteSource(const std::filesystem::path& path) {
    GamePaletteSource palette;
    for (const SourceLine& line : ReadSource(path)) {
        if (line.words.empty()) continue;
        if (line.words[0] == "ramp") {
            ReadRamp(line, palette);
        } else if (line.words[0] == "colour" && line.words.size() == 6) {
            const int index = line.Int(2);
            if (index < 0 || index > 255) line.Fail("colour index outside 0..255");
            SetEntry(palette.colours, index, line.Int(3), line.Int(4), line.Int(5));
            palette.ranges[line.Word(1)] = {index, 1};
        } else {
            line.Fail("expected: ramp NAME FIRST COUNT stops..., or colour NAME INDEX red green blue");
        }
    }
    return palette;
}
