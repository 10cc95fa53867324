// The level's picture, painted from its terrain map so that the player sees what the
// creatures feel: one surface per kind of ground, lit from the top left.
#include "tools/content/Level.h"
#include "tools/content/Scenery.h"
#include "tools/content/Source.h"
#include "tools/content/Terrain.h"

namespace {

// The status bar's words: Dutch, or what the English set says for them.
std::string Say(const ContentLibrary& library, const std::string& dutch) {
    if (!library.texts) return dutch;
    const auto found = library.texts->find(dutch);
    if (found == library.texts->end()) throw ContentError("no English for \"" + dutch + "\" in content/english.txt");
    return found->second;
}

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
    const std::string levelWord = Say(library, "LEVEL"), timeWord = Say(library, "TIJD");
    const std::string& title = library.texts ? level.title : level.dutchTitle;
    const char* language = library.texts ? "English" : "Dutch";
    if (title.empty()) throw ContentError("level " + std::to_string(level.number) + " has no " + language + " title");
    // the words stay clear of the separator at 104 and of the clock's and the portrait's insets
    if (TextWidth(library.font, title, style) > 318 - 236 || TextWidth(library.font, levelWord, style) > 140 - 107 ||
        TextWidth(library.font, timeWord, style) > 212 - 168)
        throw ContentError("level " + std::to_string(level.number) + ": the " + language +
                           " status bar's words do not fit: \"" + title + "\"");
    DrawText(picture, library.font, 140 - TextWidth(library.font, levelWord, style), 3, levelWord, style);
    DrawText(picture, library.font, 212 - TextWidth(library.font, timeWord, style), 3, timeWord, style);
    DrawText(picture, library.font, 236, 3, title, style);
}

} // namespace

Image PaintLevel(const LevelSource& level, const ContentLibrary& library) {
    Image picture = PaintTerrain(level.terrain, library.palette, level.number * 31, 13);
    StatusBar(picture, level, library);
    return picture;
}
