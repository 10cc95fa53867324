// The searcher's plans: from the shipped solution's own play, the ways a thinking player
// would try to skip what the level needs, cheapest and likeliest first.
#pragma once

#include <string>
#include <vector>

#include "tools/levels/Plays.h"

// Where the solution holds the action key: who was selected, where it stood.
struct Place {
    size_t press = 0, release = 0; // indices into the solution's keys
    int pressFrame = 0, releaseFrame = 0;
    int creature = 0, x = 0, y = 0, facing = 1;
    int endX = 0; // where it stood when the key was let go
};

struct SolutionPlay {
    LevelSource level;
    std::vector<Frame> trace; // a frame each, from the level's first
    std::vector<Place> places;
    int endFrame = 0;
    int exitX = 160;
    std::vector<bool> needsMet; // by the solution itself
    const Frame& At(int frame) const;
};

// Plays the solution and reads its places off the play. Throws when the solution fails.
SolutionPlay WatchSolution(Player& player);

struct Attempt {
    std::string strategy, what;
    Plan plan;
};

// In the order tried: substitution, mid-air stairs, under walls, taps for holds, orders; the
// general search's plans come after them, as many as the budget reaches.
std::vector<Attempt> TargetedAttempts(const SolutionPlay& play);
std::vector<Attempt> GeneralAttempts(const SolutionPlay& play, size_t most);
