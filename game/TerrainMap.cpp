/*
 * The terrain page is a map with one colour byte per pixel, and this code reads it, changes it and
 * sorts its colours into classes. The two recolouring functions find pixels by their terrain
 * colour and change the picture page and the visible screen along with the map, so that what is
 * seen and what creatures meet stay in step.
 */
#include "game/TerrainMap.h"

#include <array>

#include "game/GameState.h"
#include "platform/Memory.h"
#include "platform/Vga.h"

namespace {

// Bit 0 means a creature can step there. Open (3) contains it as well as StepOpenOnly (1), while
// Landing (4) does not, so lift colour passes IsStepOpen but not IsFallOpen.
enum TerrainClass : uint8_t { Solid = 0, StepOpenOnly = 1, Open = 3, Landing = 4 };

// Colours not listed are ground without landing effect (21 included: only 15..20 are markers).
constexpr std::array<uint8_t, 256> TerrainClasses = [] {
    // Zero is Solid, so any colour not set below, water among them, counts as solid.
    std::array<uint8_t, 256> classes{};
    for (uint8_t c : {Terrain::Air, Terrain::Exit, Terrain::BridgeAir, Terrain::SoftAir}) classes[c] = Open;
    classes[Terrain::Lift] = StepOpenOnly;
    for (uint8_t c : {Terrain::WallSwitch, Terrain::Earth, Terrain::Rock, Terrain::BridgeSwitch, Terrain::SwitchWall,
                      Terrain::Deadly})
        classes[c] = Landing;
    return classes;
}();

bool InsideMap(int x, int y) { return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight; }

uint32_t PixelAddress(PageHandle page, int position) { return PageAddress(page) + static_cast<uint32_t>(position); }

} // namespace

uint8_t PixelAt(PageHandle page, int x, int y) {
    if (!InsideMap(x, y)) return Terrain::Air;
    return PeekByte(PixelAddress(page, y * ScreenWidth + x));
}

// Writes outside the map are dropped, as the address would otherwise fall on another row or beyond
// the page.
void SetPixel(PageHandle page, int x, int y, uint8_t colour) {
    if (InsideMap(x, y)) PokeByte(PixelAddress(page, y * ScreenWidth + x), colour);
}

bool IsFallOpen(uint8_t colour) { return TerrainClasses[colour] == Open; }
bool IsStepOpen(uint8_t colour) { return (TerrainClasses[colour] & StepOpenOnly) != 0; }
bool IsLandingColour(uint8_t colour) { return TerrainClasses[colour] == Landing; }

void RecolourTerrain(uint8_t match, uint8_t pictureColour, uint8_t newColour, PageHandle terrainPage,
                     PageHandle picturePage) {
    for (int i = 0; i < PageBytes; ++i) {
        if (PeekByte(PixelAddress(terrainPage, i)) != match) continue;
        PokeByte(PixelAddress(picturePage, i), pictureColour);
        PokeByte(PixelAddress(VgaScreen, i), pictureColour);
        PokeByte(PixelAddress(terrainPage, i), newColour);
    }
}

// Unlike RecolourTerrain, this uncovers the background's own pixel at each matching place instead
// of painting one colour.
void RemoveTerrainColour(uint8_t match, uint8_t newColour, PageHandle terrainPage, PageHandle backgroundPage,
                         PageHandle picturePage) {
    for (int i = 0; i < PageBytes; ++i) {
        if (PeekByte(PixelAddress(terrainPage, i)) != match) continue;
        const uint8_t shown = PeekByte(PixelAddress(backgroundPage, i));
        PokeByte(PixelAddress(picturePage, i), shown);
        PokeByte(PixelAddress(VgaScreen, i), shown);
        PokeByte(PixelAddress(terrainPage, i), newColour);
    }
}
