// Minimal until sprite sets land: nothing is loaded, so nothing is drawn or released.
#include "video/Sprites.h"

uint16_t LoadSpriteSet(const std::string&, SpriteSet&) { return 0; }
void FreeSpriteSet(SpriteSet&, uint16_t) {}
void DrawSprite(int16_t, int16_t, const SpriteFrame&, PageHandle) {}
void DrawSpriteClipped(int16_t, int16_t, const SpriteFrame&, PageHandle) {}
void DrawSpriteOpaque(int16_t, int16_t, const SpriteFrame&, PageHandle) {}
void StampSpriteInSet(int16_t, int16_t, uint8_t, const ColourSet&, const SpriteFrame&, PageHandle, PageHandle) {}
void StampSpriteInRange(int16_t, int16_t, uint8_t, uint8_t, uint8_t, const SpriteFrame&, PageHandle, PageHandle) {}
void CopyThroughSpriteInSet(int16_t, int16_t, const ColourSet&, const SpriteFrame&, PageHandle, PageHandle, PageHandle) {}
