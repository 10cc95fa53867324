// What a rewind costs: the wall time of one step back after 1 to 120 minutes of play (from the
// latest snapshot, as the window and the page rebuild), and the wall time to rebuild the
// state at the end of a 30-minute run from power-on (unpaced and unseen), with the picture
// rate that gives while the rewind key is held there.
#include <malloc.h>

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
constexpr int StepAtMinutes[] = {1, 10, 30, 60, 120};

// A player who keeps at it: a key every half second, the walking keys and the action.
std::vector<ReplayKey> Player(int64_t runNs) {
    const uint8_t makes[] = {0x4D, 0x4B, 0x1D, 0x39, 0x4D, 0x4D, 0x1C};
    std::vector<ReplayKey> keys;
    uint32_t seed = 12345;
    for (int64_t us = 2'000'000; us < runNs / NsPerUs; us += 500'000) {
        seed = seed * 1664525u + 1013904223u;
        const uint8_t make = makes[(seed >> 16) % std::size(makes)];
        keys.push_back({us, make});
        keys.push_back({us + 300'000, static_cast<uint8_t>(make | 0x80)});
    }
    return keys;
}

// The window's part in a played run: a wall clock always far ahead, so that the machine
// runs as fast as it can yet counts as on show and keeps its snapshots; at the moment asked
// the rewind key is held for one step, let go once the step is on show, and the window closed.
struct StepWatch {
    HostLink* link = nullptr;
    RewindingHost* host = nullptr;
    int64_t rewindAtNs = 0;
    std::chrono::steady_clock::time_point pressed;
    double stepSeconds = -1;
    int64_t wallNs = 0;
};
StepWatch Watch;

int64_t RacingClock() {
    HostLink& link = *Watch.link;
    if (!link.rewinding && Watch.stepSeconds < 0 && MachineTimeNs() >= Watch.rewindAtNs) {
        link.rewinding = true; // the host reads its clock with the link held
        link.Changed();
        Watch.pressed = std::chrono::steady_clock::now();
    } else if (link.rewinding && Watch.host->Showing() && MachineTimeNs() < Watch.rewindAtNs) {
        Watch.stepSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Watch.pressed).count();
        link.rewinding = false;
        link.closed = true;
        link.Changed();
    }
    return Watch.wallNs += 1'000'000'000;
}

RunPlan PlayerPlan(const std::string& dataDir, const std::string& saveDir, int64_t runNs) {
    const ParseResult parsed =
        ParseCommandLine({"--data", dataDir, "--save-dir", saveDir, "--headless", "--level", "1", "--difficulty", "0"});
    PlanResult prepared = PrepareRun(parsed.options, false);
    if (!parsed.error.empty() || !prepared.error.empty()) {
        std::fprintf(stderr, "%s%s\n", parsed.error.c_str(), prepared.error.c_str());
        std::exit(1);
    }
    RunPlan plan = prepared.plan;
    plan.replay = Replay{};
    plan.replay->keys = Player(runNs);
    plan.stopAtNs = runNs + 60 * NsPerSecond;
    plan.quietConsole = true;
    return plan;
}

// One step back after `minutes` of play; the snapshots' memory at that moment.
void StepBackAfter(int minutes, const std::string& dataDir, const std::string& saveDir) {
    const int64_t atNs = minutes * 60 * NsPerSecond;
    RunPlan plan = PlayerPlan(dataDir, saveDir, atNs);
    plan.playsOnAfterReplay = true; // the keys stand in for the player's
    plan.keepStart = true;
    HostLink link;
    PacedHost host(link, RacingClock);
    Watch = StepWatch{};
    Watch.link = &link;
    Watch.host = &host;
    Watch.rewindAtNs = atNs;
    host.RebuildUntil(0, plan.replay->keys);
    const size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
    RunWithRewinds(plan, host, RunGame);
    std::printf("rewind-step-s-at-%dmin %.4f\n", minutes, Watch.stepSeconds);
    std::printf("rewind-snapshots-at-%dmin %zu (%.0f MB)\n", minutes, host.Snapshots().size(),
                static_cast<double>(mallinfo2().uordblks + mallinfo2().hblkhd - before) / 1e6);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench-rewind DATA_DIR\n");
        return 2;
    }
    const std::string saveDir = (std::filesystem::temp_directory_path() / "pibbets-bench-rewind").string();
    for (const int minutes : StepAtMinutes) StepBackAfter(minutes, argv[1], saveDir);

    RunPlan plan = PlayerPlan(argv[1], saveDir, RunNs);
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
