// The level searcher: plays each level as a thinking player who refuses what the level
// declares its idea needs, and reports every pass it finds without it.
#include <chrono>
#include <cstdio>

#include "tools/levels/LevelRuns.h"
#include "tools/levels/Plays.h"

namespace {

int CheckLevel(const CheckOptions& options, const std::filesystem::path& source, const std::set<int>& known) {
    const LevelSource level = ReadLevel(source);
    Player player(level, options.data, options.work / ("level" + std::to_string(level.number)));
    Step keys;
    keys.kind = StepKind::Keys;
    keys.keys = level.keys;
    keys.fromLevelStart = true;
    const auto t0 = std::chrono::steady_clock::now();
    const PlayResult r = player.Play({keys}, true);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("level %d: solution %s at frame %d (%zu frames seen, %.3f s)\n", level.number,
                r.passed ? "passes" : r.lost ? "loses" : "fails", r.endFrame, r.trace.size(), s);
    return Judge("search", level.number, r.passed, known);
}

} // namespace

int main(int argc, char** argv) { return RunLevelCheck(argc, argv, "search", CheckLevel); }
