// What a snapshot of the whole run costs: the memory one holds, and the wall time to take one
// and to restore one, between two frames of a level.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "launcher/Launch.h"
#include "launcher/Options.h"
#include "platform/Snapshot.h"

namespace {

constexpr int Snapshots = 200;
constexpr int64_t StartAfterNs = 5 * NsPerSecond; // into the level, its music and creatures going

struct Figures {
    std::vector<MachineSnapshot> kept;
    double takeSeconds = 0, restoreSeconds = 0;
    size_t heldBytes = 0;
    size_t firstBytes = 0; // memory shares its unchanged pages with the snapshot before
    bool done = false;
};
Figures Measured;

void AtBoundary() {
    if (Measured.done || MachineTimeNs() < StartAfterNs) return;
    using Clock = std::chrono::steady_clock;
    // Large blocks come straight from the system: they count as well.
    const auto held = [] { return mallinfo2().uordblks + mallinfo2().hblkhd; };
    size_t before = held();
    Measured.kept.push_back(TakeSnapshot());
    Measured.firstBytes = held() - before;
    before = held();
    auto start = Clock::now();
    for (int i = 0; i < Snapshots; ++i) Measured.kept.push_back(TakeSnapshot());
    Measured.takeSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    Measured.heldBytes = held() - before;
    start = Clock::now();
    for (const MachineSnapshot& s : Measured.kept) RestoreSnapshot(s);
    Measured.restoreSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    Measured.done = true;
    RequestQuit();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench-snapshot DATA_DIR\n");
        return 2;
    }
    const std::string saveDir = (std::filesystem::temp_directory_path() / "pibbets-bench-snapshot").string();
    const ParseResult parsed = ParseCommandLine({"--data", argv[1], "--save-dir", saveDir, "--headless", "--level",
                                                 "12", "--difficulty", "0", "--run-for", "60"});
    PlanResult prepared = PrepareRun(parsed.options, false);
    if (!parsed.error.empty() || !prepared.error.empty()) {
        std::fprintf(stderr, "%s%s\n", parsed.error.c_str(), prepared.error.c_str());
        return 1;
    }
    prepared.plan.quietConsole = true;
    FrameBoundaryObserver = AtBoundary;
    RunGame(prepared.plan, nullptr);
    std::filesystem::remove_all(saveDir);
    if (!Measured.done) {
        std::fprintf(stderr, "bench-snapshot: the level never reached a frame past %lld s\n",
                     static_cast<long long>(StartAfterNs / NsPerSecond));
        return 1;
    }
    std::printf("snapshot-bytes-first %zu\n", Measured.firstBytes);
    std::printf("snapshot-bytes-next %zu\n", Measured.heldBytes / Snapshots);
    std::printf("snapshot-take-us %.1f\n", Measured.takeSeconds / Snapshots * 1e6);
    std::printf("snapshot-restore-us %.1f\n", Measured.restoreSeconds / Snapshots * 1e6);
}
