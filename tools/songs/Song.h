// A song as the module holds it: instruments, patterns of 64 lines for nine channels, and the
// order in which the patterns play.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace song {

constexpr int Channels = 9;
constexpr int Lines = 64;
constexpr uint8_t KeyOffNote = 15;

struct Cell {
    uint8_t note = 0; // 0 none, 1..12 a note, 15 key off
    uint8_t octave = 0;
    uint8_t instrument = 0;
    uint8_t effect = 0;
    uint8_t parameter = 0;
    bool operator==(const Cell&) const = default;
};

using Pattern = std::array<std::array<Cell, Channels>, Lines>; // [line][channel]

struct Instrument {
    uint8_t number = 0;
    std::array<uint8_t, 11> registers{};
};

struct Song {
    std::string description;
    uint8_t speed = 6;
    bool standardRate = false; // about 18.2 ticks a second rather than 50
    std::vector<Instrument> instruments;
    std::vector<Pattern> patterns;
    std::vector<uint8_t> order; // pattern numbers; 0x80 | n jumps to position n
};

// The module file in the layout the game reads.
std::vector<uint8_t> WriteModule(const Song& song);

} // namespace song
