// Plays every solution with the machine's clock at power-on set to twelve times spread over
// the day. The creatures' gestures are drawn from that clock, so a solution that passes
// only at the clock it was recorded at races a gesture instead of waiting for it.
#include <cstdio>

#include "launcher/Replay.h"
#include "tools/levels/LevelRuns.h"
#include "tools/levels/Plays.h"

namespace {

// Twelve clocks, one in each two hours of the day, at uneven minutes and seconds.
std::vector<std::string> Clocks() {
    std::vector<std::string> clocks;
    for (int k = 0; k < 12; ++k) {
        const int second = k * 7200 + (k * 2477 + 523) % 7200;
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
        clocks.push_back(text);
    }
    return clocks;
}

int CheckLevel(const CheckOptions& options, const std::filesystem::path& source, const std::set<int>& known) {
    const LevelSource level = ReadLevel(source);
    Player player(level, options.data, options.work / ("level" + std::to_string(level.number)));
    const std::vector<std::string> clocks = Clocks();
    std::string failed;
    int passes = 0, leastLeft = -1;
    for (const std::string& clock : clocks) {
        const PlayResult r = player.PlayKeys(level.keys, *ParseTimeOfDay(clock));
        if (!r.passed) {
            failed += " " + clock;
            continue;
        }
        ++passes;
        if (leastLeft < 0 || r.framesLeft / 70 < leastLeft) leastLeft = r.framesLeft / 70;
    }
    std::printf("level %2d: %2d of %zu clocks pass, at least %d seconds left%s%s\n", level.number, passes,
                clocks.size(), leastLeft, failed.empty() ? "" : "; fails at", failed.c_str());
    return Judge("clock", level.number, passes == int(clocks.size()), known);
}

} // namespace

int main(int argc, char** argv) { return RunLevelCheck(argc, argv, "clock", CheckLevel); }
