// Building a level from its pictures, the end screens before it, its clock and its music.
#pragma once

#include <cstdint>
#include <string>

#include "game/GameState.h"
#include "video/Video.h"

void ChangeLevel(bool advance);
void LoadLevelBackground(PageHandle page);
void InitCreature(Creature& c, int16_t x, int16_t y, uint8_t facing);
void ChooseLevelMusic(bool force);

// "Level07.gfx", "Blevel07.gfx": the prefix and the level number with two digits.
std::string LevelFileName(const std::string& prefix, int level);
// The level clock in frames for an allowance in seconds, held at the 16-bit limit.
uint16_t LevelClock(uint8_t seconds, uint8_t difficulty);
// The per-kind animation lengths and action repeats, written at every level start.
void SetKindConstants();
// Places the creatures whose markers are on the terrain map and clears the markers.
void ScanMarkers();
