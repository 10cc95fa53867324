// Levels from their text sources: the terrain map drawn with named kinds of ground, the
// picture painted from that map, and the solution as keys at game frames.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/content/Recipe.h"

// Terrain colours of the game's map.
enum : uint8_t {
    TerrainAir = 0,
    TerrainExit = 1,
    TerrainBridgeAir = 2,
    TerrainLift = 3,
    TerrainTurf = 4,
    TerrainStone = 5,
    TerrainPlanks = 6,
    TerrainWallSwitch = 7,
    TerrainEarth = 8,
    TerrainRock = 9,
    TerrainWater = 10,
    TerrainBridgeSwitch = 11,
    TerrainWall = 12,
    TerrainLava = 13,
    TerrainFirstMarker = 15,
    TerrainSoftAir = 30,
};

// The terrain colour of a kind of ground by its name in the level sources, -1 for none.
int TerrainKindNamed(const std::string& name);

struct SolutionKey {
    int frame = 0;
    uint8_t scanCode = 0; // the break code has bit 7 set
};

// What the level's idea needs, declared beside `key`: "needs CREATURE acts [X0 X1 [Y0 Y1]]"
// (its action, anywhere or with its feet between columns X0 and X1, and rows Y0 and Y1) or
// "needs plate red|blue".
// The level searcher looks for passes without each.
struct LevelNeed {
    int creature = 0; // acts: 1..6; 0 for a plate
    int fromX = 0, toX = 319, fromY = 0, toY = 199;
    uint8_t plate = 0; // TerrainWallSwitch (red) or TerrainBridgeSwitch (blue)
    std::string text;  // as written after "needs"
};

struct LevelSource {
    int number = 0;
    std::string title;      // English, from the level file
    std::string dutchTitle; // from the table of Dutch titles
    int seconds = 0;
    Image terrain{320, 200};
    std::vector<SolutionKey> keys;
    int endFrame = 0;
    std::array<bool, 7> present{}; // by creature index 1..6: has a start
    int keyCreature = 0;           // the creature whose work the solution cannot do without; 0 none named
    std::vector<LevelNeed> needs;
};

LevelSource ReadLevel(const std::filesystem::path& path);
// The scenery over the level's background, colour 0 where the background shows; its status
// bar in Dutch, or in English when library.texts is set.
Image PaintLevel(const LevelSource& level, const ContentLibrary& library);
// The Dutch titles by level number: lines of `N "title"`.
std::map<int, std::string> ReadDutchTitles(const std::filesystem::path& path);
// The replay that plays the solution from the level's first frame, by default at difficulty 2
// and with the machine's clock at 10:00:00 at power-on ("HH:MM:SS").
std::string SolutionReplay(const LevelSource& level, int difficulty = 2, const std::string& timeOfDay = "10:00:00");
// The machine microsecond at which a replay started at the level strikes a key of frame f:
// the middle of the frame.
int64_t LevelFrameUs(int frame);
// The solution's keys with its key creature left idle: while that creature is selected its
// action key (for the switch worker, whose work is walking onto plates, the arrows too) is
// held up. The selection is followed as Space and Shift+Space move it over the creatures
// that start in the level.
std::vector<SolutionKey> WithoutKeyCreature(const LevelSource& level);
// The number of a creature name (leader 1 .. switcher 6), 0 for none.
int CreatureNumber(const std::string& name);
// The background picture's file name for a level number.
std::string LevelBackground(int number);

using Backgrounds = std::map<std::string, Image>;

// Writes LevelNN.gfx and BlevelNN.gfx into data, the English LevelNN.gfx into data/en, the
// replays into solutions, and the sheet.
void CompileLevels(const std::filesystem::path& content, const std::filesystem::path& data,
                   const std::filesystem::path& solutions, const std::string& sheet, ContentLibrary& library,
                   const Backgrounds& backgrounds, const std::map<std::string, std::string>& english);
void WriteLevelSheet(const std::string& path, const std::vector<LevelSource>& levels,
                     const std::vector<Image>& pictures, const Backgrounds& backgrounds, const PaletteBytes& palette);
