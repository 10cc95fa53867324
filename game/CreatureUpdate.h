// One creature's step of a frame: keys, steps, falls, landings, water, exits, switches.
#pragma once

#include <cstdint>

void UpdateCreature(uint8_t k, bool enabled);
