// A solution's keys as the moves a person makes: keys struck together, and where a held key
// is let go. The slack check moves each one by a few frames and leaves the rest as it was.
#pragma once

#include <string>
#include <vector>

#include "tools/content/Level.h"

struct Move {
    int frame = 0;
    std::string what;         // "right+ctrl", "release right"
    std::vector<size_t> keys; // indices into the solution's keys that move together
};

// Keys pressed within two frames of the first, or while a Shift among them is held, are one
// chord and move together with their releases (a walk moves whole). A key held longer than a
// tap also has its release as a move of its own.
std::vector<Move> SolutionMoves(const std::vector<SolutionKey>& keys);

// The keys with one move's keys `by` frames later (earlier when negative), sorted by frame;
// empty when that would put a key before frame 0 or a release at or before its press.
std::vector<SolutionKey> Moved(const std::vector<SolutionKey>& keys, const Move& move, int by);
