// What the creature update and the creature actions share.
#pragma once

#include <cstdint>

#include "game/GameState.h"

// A creature's sprite stands at (x, y); its feet are on row y + FeetRow, and the column it
// walks and climbs by is x + CentreRight or x + CentreLeft, as it faces.
constexpr int FeetRow = 10;
constexpr int CentreRight = 5, CentreLeft = 6;
// Bridges and raised bridges show in this colour on the level's picture.
constexpr uint8_t BridgePictureColour = 15;

void SetCreatureState(CreatureKind k, CreatureState state);
// The walking cycle of the creature's facing, from its first frame.
void SetWalkingFrames(Creature& c);
// A sample by number, only when the sound effects are on.
void PlayGameSample(int number);
// Takes a creature out of play as lost: one fewer left, the clock halved.
void LoseCreature(CreatureKind k, const char* cause);
