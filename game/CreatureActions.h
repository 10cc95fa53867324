// The animation of a creature out of the normal state, and its kind's action on the level.
#pragma once

#include <cstdint>

#include "game/GameState.h"

void StepCreatureAction(CreatureKind k, int16_t oldX, CreatureState state, bool mayAdvance);
