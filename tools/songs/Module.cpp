/*
 * Turns a Song into the bytes of a RAD module: header, instruments, order, a table of pattern
 * offsets, then the packed patterns. WriteModule reserves the table first and fills in each offset
 * just before WritePattern appends that pattern. Empty lines, empty cells and empty patterns take
 * no record, so the end of a list is marked by a top bit or a zero byte instead of a count. Values
 * that do not fit their fields throw.
 */
#include <stdexcept>

#include "tools/songs/Song.h"

namespace song {

namespace {

constexpr int PatternTableEntries = 32; // the tracker always stores 32; the game reads as many as used

// Low byte first: 0x1234 is stored as 34 12.
void Put16(std::vector<uint8_t>& out, size_t v) {
    if (v > 0xFFFF) throw std::runtime_error("module longer than 64 KB");
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

bool Empty(const Pattern& pattern, int line) {
    for (const Cell& c : pattern[static_cast<size_t>(line)])
        if (c != Cell{}) return false;
    return true;
}

// Packs a cell into three bytes, or four with an effect. The instrument's fifth bit goes to the
// top of the second byte: channel 2, note 1, octave 4, instrument 17, effect 12 gives 02 C1 1C and
// then the parameter. The range check keeps one field from spilling into the next.
void WriteEntry(std::vector<uint8_t>& out, int channel, const Cell& c, bool last) {
    if (c.note > 15 || c.octave > 7 || c.instrument > 31 || c.effect > 15)
        throw std::runtime_error("channel entry out of range");
    out.push_back(static_cast<uint8_t>(channel | (last ? 0x80 : 0)));
    out.push_back(static_cast<uint8_t>(c.note | (c.octave << 4) | ((c.instrument & 0x10) << 3)));
    out.push_back(static_cast<uint8_t>(((c.instrument & 0x0F) << 4) | c.effect));
    if (c.effect != 0) out.push_back(c.parameter);
}

// Line records in line order; lines without entries get none, the last record is marked.
void WritePattern(std::vector<uint8_t>& out, const Pattern& pattern) {
    // The last used line must be known before writing, since its record carries the end mark.
    int lastLine = -1;
    for (int line = 0; line < Lines; ++line)
        if (!Empty(pattern, line)) lastLine = line;
    for (int line = 0; line <= lastLine; ++line) {
        if (Empty(pattern, line)) continue;
        out.push_back(static_cast<uint8_t>(line | (line == lastLine ? 0x80 : 0)));
        const auto& cells = pattern[static_cast<size_t>(line)];
        int lastChannel = 0;
        for (int c = 0; c < Channels; ++c)
            if (cells[static_cast<size_t>(c)] != Cell{}) lastChannel = c;
        for (int c = 0; c <= lastChannel; ++c)
            if (cells[static_cast<size_t>(c)] != Cell{})
                WriteEntry(out, c, cells[static_cast<size_t>(c)], c == lastChannel);
    }
}

bool PatternEmpty(const Pattern& pattern) {
    for (int line = 0; line < Lines; ++line)
        if (!Empty(pattern, line)) return false;
    return true;
}

} // namespace

std::vector<uint8_t> WriteModule(const Song& song) {
    if (song.speed > 31 || song.order.empty() || song.order.size() > 128 || song.patterns.size() > PatternTableEntries)
        throw std::runtime_error("song out of the module's range");
    const std::string signature = "RAD by REALiTY!!";
    std::vector<uint8_t> out(signature.begin(), signature.end());
    out.push_back(0x10);
    bool described = !song.description.empty();
    out.push_back(static_cast<uint8_t>(song.speed | (song.standardRate ? 0x40 : 0) | (described ? 0x80 : 0)));
    if (described) {
        out.insert(out.end(), song.description.begin(), song.description.end());
        out.push_back(0);
    }
    for (const Instrument& i : song.instruments) {
        // Number 0 cannot be used, because a zero byte in this place ends the instrument list.
        if (i.number < 1 || i.number > 31) throw std::runtime_error("instrument number out of range");
        out.push_back(i.number);
        out.insert(out.end(), i.registers.begin(), i.registers.end());
    }
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(song.order.size()));
    out.insert(out.end(), song.order.begin(), song.order.end());
    // Offsets left at zero stand for patterns that are empty or not there.
    size_t table = out.size();
    out.resize(out.size() + 2 * PatternTableEntries, 0);
    for (size_t n = 0; n < song.patterns.size(); ++n) {
        if (PatternEmpty(song.patterns[n])) continue;
        std::vector<uint8_t> offset;
        // The offset counts from the module's first byte, signature included, so it has to be
        // taken before the pattern is appended.
        Put16(offset, out.size());
        out[table + 2 * n] = offset[0];
        out[table + 2 * n + 1] = offset[1];
        WritePattern(out, song.patterns[n]);
    }
    if (out.size() > 65528) throw std::runtime_error("module larger than the game's buffer");
    return out;
}

} // namespace song
