// What a rewind costs: the wall time to rebuild the state at the end of a 30-minute run
// from power-on (unpaced and unseen, as a rewind rebuilds it), and the picture rate that
// gives while the rewind key is held there.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/PacedHost.h"
#include "launcher/Launch.h"
#include "launcher/ReplayRun.h"
#include "launcher/Options.h"

namespace {

constexpr int64_t RunNs = 30 * 60 * NsPerSecond;

// A player who keeps at it: a key every half second, the walking keys and the action.
std::vector<ReplayKey> Player() {
    const uint8_t makes[] = {0x4D, 0x4B, 0x1D, 0x39, 0x4D, 0x4D, 0x1C};
    std::vector<ReplayKey> keys;
    uint32_t seed = 12345;
    for (int64_t us = 2'000'000; us < RunNs / NsPerUs; us += 500'000) {
        seed = seed * 1664525u + 1013904223u;
        const uint8_t make = makes[(seed >> 16) % std::size(makes)];
        keys.push_back({us, make});
        keys.push_back({us + 300'000, static_cast<uint8_t>(make | 0x80)});
    }
    return keys;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench-rewind DATA_DIR\n");
        return 2;
    }
    const std::string saveDir = (std::filesystem::temp_directory_path() / "pibbets-bench-rewind").string();
    const ParseResult parsed =
        ParseCommandLine({"--data", argv[1], "--save-dir", saveDir, "--headless", "--level", "1", "--difficulty", "0"});
    PlanResult prepared = PrepareRun(parsed.options, false);
    if (!parsed.error.empty() || !prepared.error.empty()) {
        std::fprintf(stderr, "%s%s\n", parsed.error.c_str(), prepared.error.c_str());
        return 1;
    }
    RunPlan& plan = prepared.plan;
    plan.replay = Replay{};
    plan.replay->keys = Player();
    plan.stopAtNs = RunNs;

    HostLink link;
    PacedHost host(link);
    host.RebuildUntil(RunNs + 60 * NsPerSecond, plan.replay->keys); // the way out unpaced too
    const auto start = std::chrono::steady_clock::now();
    RunGame(plan, &host);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove_all(saveDir);
    std::printf("rewind-rebuild-30min-s %.3f\n", seconds);
    std::printf("rewind-pictures-per-s-at-30min %.2f\n", 1.0 / (seconds + RewindStepWallNs / 1e9));
    std::printf("rewind-machine-s-per-wall-s %.0f\n", RunNs / 1e9 / seconds);
    return 0;
}
