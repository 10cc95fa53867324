// Machine seconds per wall second of the headless frame loop, over 10 minutes of machine time.
#include <chrono>
#include <cstdio>

#include "frame/Frame.h"
#include "game/GameState.h"
#include "launcher/Launch.h"
#include "platform/Machine.h"
#include "platform/StartState.h"
#include "video/Video.h"

int main() {
    constexpr int64_t MachineNs = 600 * NsPerSecond;
    ResetMachine();
    ResetProgramState();
    AllocPages(5);
    EnterGraphicsMode();
    Game.TestMode = 1; // the clock never runs out
    // One creature is counted both at the start and as left.
    Game.CreaturesAtStart = Game.CreaturesLeft = 1;
    Game.TimeLeft = 65535;
    const auto start = std::chrono::steady_clock::now();
    long frames = 0;
    // The time is tested only between frames, so the last one may run past the ten minutes. If the
    // level is left early the loop ends too, and the printed rate then covers the shorter run, as
    // it uses the machine time actually reached.
    while (MachineTimeNs() < MachineNs && !Game.LeaveLevel) {
        FrameLoop();
        ++frames;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double machine = static_cast<double>(MachineTimeNs()) / NsPerSecond;
    std::printf("frame loop: %ld frames, %.1f machine s in %.3f wall s: %.0f machine s per wall s (goal 2000)\n",
                frames, machine, wall, machine / wall);
    return 0;
}
