// The levels for review: each picture over its background, and beside it, at half size,
// its terrain map in false colours.
#include <array>
#include <filesystem>
#include <map>

#include "launcher/Png.h"
#include "tools/content/Level.h"
#include "tools/content/Source.h"

namespace {

// Across, a cell holds a margin of 4, the picture's 320, a gap of 4, the map's 160 and another 4,
// which makes 492; down, it is 4 + 200 + 6.
constexpr int Columns = 5, CellW = 320 + 160 + 12, CellH = 200 + 10;

// Terrain colours shown as flat, telling colours: exits gold, danger red, water blue.
std::array<uint8_t, 3> FalseColour(uint8_t c) {
    static const std::map<uint8_t, std::array<uint8_t, 3>> table = {
        {TerrainAir, {20, 20, 28}},      {TerrainExit, {255, 220, 0}},        {TerrainBridgeAir, {120, 80, 40}},
        {TerrainLift, {200, 80, 255}},   {TerrainTurf, {60, 170, 60}},        {TerrainStone, {130, 140, 170}},
        {TerrainPlanks, {170, 110, 60}}, {TerrainWallSwitch, {255, 60, 160}}, {TerrainEarth, {140, 90, 40}},
        {TerrainRock, {110, 110, 110}},  {TerrainWater, {40, 90, 255}},       {TerrainBridgeSwitch, {0, 255, 255}},
        {TerrainWall, {200, 60, 40}},    {TerrainLava, {255, 40, 0}},         {TerrainSoftAir, {70, 70, 100}},
    };
    // The markers 15..20 have no table entry and all show white. Soft air is 30 and stays clear of
    // that range. Magenta is left for a value the table does not know.
    if (c >= TerrainFirstMarker && c < TerrainFirstMarker + 6) return {255, 255, 255};
    const auto found = table.find(c);
    return found == table.end() ? std::array<uint8_t, 3>{255, 0, 255} : found->second;
}

} // namespace

// levels and pictures run in parallel: entry n of one belongs to entry n of the other. The
// background of every level listed must be in the map, as at throws otherwise.
void WriteLevelSheet(const std::string& path, const std::vector<LevelSource>& levels,
                     const std::vector<Image>& pictures, const Backgrounds& backgrounds, const PaletteBytes& pal) {
    // Rounds up, so 7 levels take 2 rows; the max below keeps one blank row when there are none.
    const int rows = (int(levels.size()) + Columns - 1) / Columns;
    const int width = Columns * CellW, height = std::max(1, rows) * CellH;
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3, 40);
    const auto put = [&](int x, int y, std::array<uint8_t, 3> c) {
        for (int i = 0; i < 3; ++i) rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(i)] = c[size_t(i)];
    };
    for (size_t n = 0; n < levels.size(); ++n) {
        const int ox = int(n % Columns) * CellW + 4, oy = int(n / Columns) * CellH + 4;
        const Image& background = backgrounds.at(LevelBackground(levels[n].number));
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const uint8_t c = pictures[n].At(x, y) ? pictures[n].At(x, y) : background.At(x, y);
                std::array<uint8_t, 3> colour{};
                for (int i = 0; i < 3; ++i)
                    colour[size_t(i)] = uint8_t((pal[c * 3u + unsigned(i)] << 2) | (pal[c * 3u + unsigned(i)] >> 4));
                put(ox + x, oy + y, colour);
                // Taking every second pixel in both directions gives the 160x100 map, placed 324
                // columns in, past the picture and the gap.
                if (x % 2 == 0 && y % 2 == 0)
                    put(ox + 324 + x / 2, oy + y / 2, FalseColour(levels[n].terrain.At(x, y)));
            }
    }
    if (!WritePng(path, width, height, rgb)) throw ContentError("cannot write " + path);
}

void CompileLevels(const std::filesystem::path& content, const std::filesystem::path& data,
                   const std::filesystem::path& solutions, const std::string& sheet, ContentLibrary& library,
                   const Backgrounds& backgrounds, const std::map<std::string, std::string>& english) {
    // Read before the old solutions are deleted, so a mistake in the titles stops the run with
    // those still there.
    const std::map<int, std::string> dutch = ReadDutchTitles(content / "levels" / "titles.nl");
    std::vector<LevelSource> levels;
    std::vector<Image> pictures;
    std::filesystem::remove_all(solutions); // no solution of a level that is gone
    std::filesystem::create_directories(solutions);
    // Directory order is unspecified; keyed by file name, the levels come out sorted, which also
    // fixes their places on the sheet.
    std::map<std::string, std::filesystem::path> sources;
    for (const auto& entry : std::filesystem::directory_iterator(content / "levels"))
        if (entry.path().extension() == ".txt") sources[entry.path().filename().string()] = entry.path();
    for (const auto& [name, source] : sources) {
        levels.push_back(ReadLevel(source));
        // A level without an entry keeps an empty Dutch title, and PaintLevel then throws for it.
        if (const auto title = dutch.find(levels.back().number); title != dutch.end())
            levels.back().dutchTitle = title->second;
        pictures.push_back(PaintLevel(levels.back(), library));
        // Two digits and the terminator, enough since ReadLevel admits only 1..25.
        char nn[3];
        std::snprintf(nn, sizeof nn, "%02d", levels.back().number);
        // data and data/en have to exist already: only solutions is created here.
        WriteFileBytes((data / ("Level" + std::string(nn) + ".gfx")).string(),
                       EncodePcx(pictures.back(), library.palette.colours));
        // texts chooses the language in PaintLevel. It goes back to null before the next level,
        // whose first picture has to be Dutch.
        library.texts = &english;
        const Image inEnglish = PaintLevel(levels.back(), library);
        library.texts = nullptr;
        WriteFileBytes((data / "en" / ("Level" + std::string(nn) + ".gfx")).string(),
                       EncodePcx(inEnglish, library.palette.colours));
        WriteFileBytes((data / ("Blevel" + std::string(nn) + ".gfx")).string(),
                       EncodePcx(levels.back().terrain, library.palette.colours));
        const std::string replay = SolutionReplay(levels.back());
        WriteFileBytes((solutions / ("Level" + std::string(nn) + ".replay")).string(),
                       std::vector<uint8_t>(replay.begin(), replay.end()));
    }
    WriteLevelSheet(sheet, levels, pictures, backgrounds, library.palette.colours);
}
