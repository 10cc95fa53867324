// Game play: a level built from any terrain map and level picture, played with any keys
// for a few machine seconds by the whole program, from loading to its shut-down.
#include <fstream>

#include "FuzzRig.h"
#include "game/DataFiles.h"
#include "game/LevelSetup.h"
#include "launcher/Launch.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t PlayNs = 4 * NsPerSecond;

// Everything but the level's own two pictures, written once.
const fs::path& LevelData() {
    static const fs::path dir = [] {
        const fs::path d = RigFolder() / "level-data";
        fs::create_directories(d);
        WriteRigFile(d / "Pibbets.pal", Bytes(768, 40));
        const char* sets[] = {"GPibbet.Spr", "PPibbet.Spr", "BPibbet.Spr", "DPibbet.Spr", "LPibbet.Spr", "NPibbet.Spr"};
        const size_t counts[] = {20, 24, 24, 24, 28, 24};
        for (int k = 0; k < 6; ++k)
            WriteRigFile(d / sets[k],
                         SprFile(std::vector<SprFrame>(counts[k], {11, 11, static_cast<uint8_t>(100 + k)})));
        WriteRigFile(d / "Objects.Spr", SprFile(std::vector<SprFrame>(6, {11, 11, 1})));
        WriteRigFile(d / "Font.Spr", SprFile(std::vector<SprFrame>(10, {3, 5, 90})));
        WriteRigFile(d / "arrows.spr", SprFile(std::vector<SprFrame>(5, {5, 4, 91})));
        WriteRigFile(d / "Menu.spr", SprFile(std::vector<SprFrame>(3, {8, 8, 92})));
        for (const char* name : {"BGround1.gfx", "BGround2.gfx", "BGround3.gfx"})
            WriteRigFile(d / name, PcxFile([](int, int y) { return static_cast<uint8_t>(y / 10 + 50); }));
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<Bytes> parts = SplitParts(data, size, 4);
    Bytes start = parts[0];
    start.resize(2);
    const int level = start[0] % 25 + 1;
    RunPlan plan;
    plan.settings = RigSettings();
    plan.settings.dataDir = LevelData();
    FreshMachine(plan.settings);
    WriteRigFile(plan.settings.saveDir / LevelFileName("Blevel", level), parts[2]);
    WriteRigFile(plan.settings.saveDir / LevelFileName("Level", level), parts[3]);
    plan.startLevel = level;
    plan.startDifficulty = start[1] % 3;
    plan.stopAtNs = PlayNs;
    Replay keys;
    int64_t atUs = 0;
    for (size_t i = 0; i + 1 < parts[1].size(); i += 2) {
        atUs += parts[1][i] * 4000;
        keys.keys.push_back(ReplayKey{atUs, parts[1][i + 1]});
    }
    plan.replay = keys;
    RunGame(plan, nullptr);
    return 0;
}
