// One creature's step of a frame: keys, steps, falls, landings, water, exits, switches.
#pragma once

#include <cstdint>

#include "game/GameState.h"

void UpdateCreature(CreatureKind k, bool enabled);
