// What the creature update and the creature actions share.
#pragma once

#include <cstdint>

#include "game/GameState.h"

void SetCreatureState(uint8_t k, uint8_t state);
// The walking cycle of the creature's facing, from its first frame.
void SetWalkingFrames(Creature& c);
// A sample by number, only when the sound effects are on.
void PlayGameSample(int number);
// Takes a creature out of play as lost: one fewer left, the clock halved.
void LoseCreature(uint8_t k, const char* cause);
