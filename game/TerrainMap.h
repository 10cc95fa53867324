// Reading and changing the terrain map, and the classes of terrain colours.
#pragma once

#include <cstdint>

#include "game/GameState.h"
#include "video/Video.h"

// A pixel of a page; outside the 320 x 200 map it reads as air.
uint8_t PixelAt(PageHandle page, int x, int y);
void SetPixel(PageHandle page, int x, int y, uint8_t colour);
inline uint8_t TerrainAt(int x, int y) { return PixelAt(TerrainPage(), x, y); }

// A creature whose ground probe sees this colour falls.
bool IsFallOpen(uint8_t colour);
// A creature may stand with its foot row in this colour.
bool IsStepOpen(uint8_t colour);
bool IsLandingColour(uint8_t colour);

void RecolourTerrain(uint8_t match, uint8_t pictureColour, uint8_t newColour, PageHandle terrainPage,
                     PageHandle picturePage);
void RemoveTerrainColour(uint8_t match, uint8_t newColour, PageHandle terrainPage, PageHandle backgroundPage,
                         PageHandle picturePage);
