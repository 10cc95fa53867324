// The level's picture, painted from its terrain map so that the player sees what the
// creatures feel: one surface per kind of ground, lit from the top left.
#include "tools/content/Level.h"
#include "tools/content/Scenery.h"
#include "tools/content/Terrain.h"

namespace {

void StatusBar(Image& picture, const LevelSource& level, const ContentLibrary& library) {
    const GamePaletteSource& p = library.palette;
    VerticalGradient(picture, {0, 0, 320, 13}, p.Range("metal"), 0.55, 0.2);
    Bevel(picture, {1, 1, 318, 11}, 1, p);
    for (int x = 0; x < 320; ++x) picture.Put(x, 12, uint8_t(p.Colour("outline")));
    for (const Rect& inset : {Rect{0, 3, 29, 10}, Rect{141, 3, 13, 9}, Rect{153, 0, 14, 12}, Rect{214, 3, 18, 9}})
        FillRect(picture, inset, 2);
    // the difficulty badge sits in a frame of its own, the game's name beside it
    const ColourRange gold = p.Range("gold");
    for (int y = 2; y < 12; ++y) picture.Put(29, y, uint8_t(gold.At(y < 7 ? 11 : 6)));
    for (int x = 0; x < 30; ++x) picture.Put(x, 2, uint8_t(gold.At(x < 15 ? 13 : 9)));
    picture.Put(30, 2, uint8_t(p.Colour("outline")));
    for (int y = 3; y < 12; ++y) picture.Put(30, y, uint8_t(p.Colour("outline")));
    TextStyle style{gold, -1, int(p.Colour("outline")), 1, false, false};
    const TextStyle name{p.Range("metal"), -1, int(p.Colour("outline")), 1, true, false};
    const int nameWidth = TextWidth(library.font, "PIBBETS", name);
    for (const int x : {34, 104})
        picture.Put(x, 6, uint8_t(p.Colour("metal.15"))), picture.Put(x + 1, 7, uint8_t(p.Colour("metal.3")));
    DrawText(picture, library.font, 70 - nameWidth / 2, 3, "PIBBETS", name);
    DrawText(picture, library.font, 140 - TextWidth(library.font, "LEVEL", style), 3, "LEVEL", style);
    DrawText(picture, library.font, 212 - TextWidth(library.font, "TIME", style), 3, "TIME", style);
    DrawText(picture, library.font, 236, 3, level.title, style);
}

} // namespace

Image PaintLevel(const LevelSource& level, const ContentLibrary& library) {
    Image picture = PaintTerrain(level.terrain, library.palette, level.number * 31, 13);
    StatusBar(picture, level, library);
    return picture;
}
