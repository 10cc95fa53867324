// Moves every move of every solution by up to three frames either way, the rest unchanged,
// and plays each: a person's keys are read once a frame, so a move that needs one exact
// frame cannot be played. Prints each level's tightest moves.
#include <algorithm>
#include <cstdio>

#include "tools/levels/LevelRuns.h"
#include "tools/levels/Moves.h"
#include "tools/levels/Plays.h"

namespace {

constexpr int Reach = 3;

struct Tried {
    Move move;
    std::string marks; // -3..+3: o passes, x fails, - cannot be moved so far, | unmoved
    int slack = Reach; // frames it may move both ways
};

int Slack(const std::string& marks) {
    int slack = 0;
    while (slack < Reach && marks[size_t(Reach - slack - 1)] != 'x' && marks[size_t(Reach + slack + 1)] != 'x') ++slack;
    return slack;
}

int CheckLevel(const CheckOptions& options, const std::filesystem::path& source, const std::set<int>& known) {
    const LevelSource level = ReadLevel(source);
    Player player(level, options.data, options.work / ("level" + std::to_string(level.number)));
    std::vector<Tried> tried;
    size_t runs = 0;
    for (const Move& move : SolutionMoves(level.keys)) {
        tried.push_back({move, std::string(2 * Reach + 1, '-'), Reach});
        tried.back().marks[Reach] = '|';
        for (int by = -Reach; by <= Reach; ++by) {
            const std::vector<SolutionKey> moved = by ? Moved(level.keys, move, by) : std::vector<SolutionKey>{};
            if (moved.empty()) continue;
            ++runs;
            tried.back().marks[size_t(by + Reach)] = player.PlayKeys(moved).passed ? 'o' : 'x';
        }
    }
    int failing = 0;
    for (Tried& t : tried) {
        t.slack = Slack(t.marks);
        failing += t.marks.find('x') != std::string::npos;
    }
    std::printf("level %2d: %zu moves, %zu runs, %d fail when moved up to %d frames\n", level.number, tried.size(),
                runs, failing, Reach);
    std::stable_sort(tried.begin(), tried.end(), [](const Tried& a, const Tried& b) { return a.slack < b.slack; });
    for (size_t i = 0; i < tried.size() && i < 5 && tried[i].slack < Reach; ++i)
        std::printf("  frame %5d %-22s -3 %s +3  slack %d\n", tried[i].move.frame, tried[i].move.what.c_str(),
                    tried[i].marks.c_str(), tried[i].slack);
    return Judge("slack", level.number, failing == 0, known);
}

} // namespace

int main(int argc, char** argv) { return RunLevelCheck(argc, argv, "slack", CheckLevel); }
