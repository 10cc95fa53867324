// Where a picture may paint over air: the exit's doorway, in an exit's columns at most
// DoorRows above it with nothing but air between.
#pragma once

#include <cstdint>

constexpr int DoorRows = 20;

inline bool IsClearAir(uint8_t c) { return c == 0 || (c >= 15 && c <= 20); }

// at(x, y) gives the terrain colour, 0 outside the map.
template <typename At> bool OverExit(const At& at, int x, int y) {
    for (int below = y + 1; below <= y + DoorRows; ++below) {
        if (at(x, below) == 1) return true;
        if (!IsClearAir(at(x, below))) return false;
    }
    return false;
}
