// The animation of a creature out of the normal state, and its kind's action on the level.
#pragma once

#include <cstdint>

void StepCreatureAction(uint8_t k, int16_t oldX, uint8_t state, bool mayAdvance);
