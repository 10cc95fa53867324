// Wall time of the game's per-frame work with six creatures in play, and of a whole-map switch.
#include <chrono>
#include <cstdio>

#include "game/FrameStep.h"
#include "game/GameState.h"
#include "game/LevelSetup.h"
#include "game/TerrainMap.h"
#include "input/Keyboard.h"
#include "launcher/Launch.h"
#include "platform/Machine.h"
#include "platform/StartState.h"

namespace {

// Returns the mean over all calls. The work takes no arguments, so it acts on global state, and
// each call starts from what the previous one left.
double MicrosecondsPer(int count, void (*work)()) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) work();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / count;
}

void Frame() {
    StepFrame();
    DrawCreatures(WorkPage());
    // TimeLeft counts in 1/70 s, so the starting 65535 is shown as 936 seconds.
    DrawCounters(Game.CurrentLevel, static_cast<uint16_t>(Game.TimeLeft / 70), WorkPage());
}

void Switch() { RecolourTerrain(Terrain::BridgeAir, 15, Terrain::BridgeAir, TerrainPage(), PicturePage()); }

} // namespace

int main() {
    ResetMachine();
    ResetProgramState();
    AllocPages(5);
    SetClipRect(1, 13, 318, 198);
    for (int x = 0; x < 320; ++x) SetPixel(TerrainPage(), x, 150, Terrain::Rock);
    // Every second pixel of rows 20 to 119 is set, which gives the map switch 16000 scattered
    // pixels to find.
    for (int y = 20; y < 120; ++y)
        for (int x = 0; x < 320; x += 2) SetPixel(TerrainPage(), x, y, Terrain::BridgeAir);
    // Creatures are numbered from 1 here; they start 40 pixels apart, from x = 60 to x = 260,
    // above the rock line at row 150.
    for (uint8_t k = 1; k <= 6; ++k)
        InitCreature(Game.Creatures[k], static_cast<int16_t>(20 + 40 * k), 139, FacingRight);
    SetKindConstants();
    Game.SelectedCreature = 1;
    Game.CreaturesAtStart = Game.CreaturesLeft = 6;
    Game.TimeLeft = 65535;
    Keyboard.ArrowPad[6] = 1;
    std::printf("frame step, six creatures walking: %.2f us per frame (a frame lasts 14286 us)\n",
                MicrosecondsPer(20000, Frame));
    // Runs on the map as the 20000 frames above left it.
    std::printf("bridge switch over the whole map: %.1f us\n", MicrosecondsPer(200, Switch));
    return 0;
}
