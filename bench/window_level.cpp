// The frame loop of a level in the window host, paced, with the screen changing at every
// retrace: what presenting costs. Run it through bench/window-host.sh for the figures.
#include <cstdio>

#include "frame/Frame.h"
#include "game/GameState.h"
#include "host/WindowHost.h"
#include "launcher/Launch.h"
#include "platform/Machine.h"
#include "platform/Memory.h"
#include "platform/StartState.h"
#include "video/Video.h"

namespace {

int PlayLevel(RunPlan& plan, Host* host) {
    ResetMachine(plan.settings);
    ResetProgramState();
    Machine.host = host;
    Machine.stopAtNs = plan.stopAtNs;
    try {
        AllocPages(5);
        EnterGraphicsMode();
        for (int i = 0; i < 256; ++i)
            SetPaletteEntry(static_cast<uint8_t>(i), static_cast<uint8_t>(i & 63), static_cast<uint8_t>((i * 3) & 63),
                            static_cast<uint8_t>((255 - i) & 63));
        Game.TestMode = 1; // the clock never runs out
        Game.CreaturesAtStart = Game.CreaturesLeft = 1;
        Game.TimeLeft = 65535;
        for (uint32_t frame = 0; !Game.LeaveLevel; ++frame) {
            const uint32_t picture = PageAddress(PicturePage());
            for (uint32_t x = 0; x < PageBytes; x += 97) PokeByte(picture + x, static_cast<uint8_t>(frame + x));
            FrameLoop();
        }
    } catch (const QuitSignal&) {}
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const ParseResult parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "bench-window-level: %s\n", parsed.error.c_str());
        return 64;
    }
    PlanResult prepared = PrepareRun(parsed.options, true);
    if (prepared.plan.stopAtNs < 0) prepared.plan.stopAtNs = 30 * NsPerSecond;
    return RunInWindow(prepared.plan, PlayLevel);
}
