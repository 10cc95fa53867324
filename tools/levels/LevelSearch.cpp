// The level searcher: plays each level as a thinking player who refuses what the level
// declares its idea needs, and reports every pass it finds without it, or faster than 60 %
// of the solution's time. Each pass is written as a replay and confirmed by --verify.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>

#include "tools/levels/LevelRuns.h"
#include "tools/levels/Strategies.h"

namespace {

constexpr double FastShare = 0.6;
constexpr size_t MostGeneral = 20000;

std::string Option(const CheckOptions& options, const std::string& name, const std::string& otherwise) {
    for (size_t i = 0; i + 1 < options.unclaimed.size(); i += 2)
        if (options.unclaimed[i] == name) return options.unclaimed[i + 1];
    return otherwise;
}

// --try TEXT: only the plans whose description holds TEXT, each written as a replay.
int TryOnly(Player& player, const SolutionPlay& play, const std::vector<Attempt>& attempts, const std::string& text,
            const std::filesystem::path& dir) {
    int n = 0;
    for (const Attempt& a : attempts) {
        if (a.what.find(text) == std::string::npos) continue;
        const PlayResult r = player.Play(a.plan, true);
        std::string acts; // where each action began
        for (size_t i = 1; i < r.trace.size(); ++i)
            for (int k = 1; k <= 6; ++k)
                if (r.trace[i].creature[size_t(k)].acting && !r.trace[i - 1].creature[size_t(k)].acting)
                    acts += " " + std::to_string(k) + "@" + std::to_string(r.trace[i].creature[size_t(k)].x) + "," +
                            std::to_string(r.trace[i].creature[size_t(k)].y) + ":" + std::to_string(r.trace[i].frame);
        std::printf("  acts:%s\n", acts.c_str());
        const std::string file = (dir / ("try" + std::to_string(++n) + ".replay")).string();
        std::ofstream(file) << PlayReplay(
            play.level, r.struck, std::max(r.endFrame, int(r.struck.empty() ? 0 : r.struck.back().frame)) + 140);
        std::printf("  %s: %s: %s\n", a.what.c_str(),
                    r.passed ? "passes"
                    : r.lost ? "loses a creature"
                             : "fails",
                    file.c_str());
    }
    return 0;
}

struct Tally {
    int runs = 0, passes = 0, breaks = 0;
};

struct Found {
    std::string strategy, what, skipped, replay;
    int endFrame = 0;
};

// Why a pass is a break: the needs it went without, or its speed; empty when it is none.
std::string Skipped(const LevelSource& level, const PlayResult& r, int solutionEnd) {
    std::string why;
    for (size_t i = 0; i < level.needs.size(); ++i)
        if (!r.needsMet[i]) why += (why.empty() ? "" : ", ") + ("without " + level.needs[i].text);
    if (r.endFrame < FastShare * solutionEnd)
        why += (why.empty() ? "" : ", ") + std::to_string(100 * r.endFrame / solutionEnd) + " % of the solution's time";
    return why;
}

// Prints where the solution acts; a need the solution itself goes without is written wrong.
int CheckNeeds(const SolutionPlay& play) {
    const LevelSource& level = play.level;
    std::string places;
    for (const Place& p : play.places)
        places += " " + std::to_string(p.creature) + "@" + std::to_string(p.x) + "," + std::to_string(p.y) + ":" +
                  std::to_string(p.pressFrame);
    std::printf("level %2d: the solution's actions (creature@x,y:frame):%s\n", level.number, places.c_str());
    int status = 0;
    for (size_t i = 0; i < level.needs.size(); ++i)
        if (!play.needsMet[i]) {
            std::printf("FAIL level %d: the solution itself goes without 'needs %s'\n", level.number,
                        level.needs[i].text.c_str());
            status = 1;
        }
    return status;
}

struct Search {
    std::map<std::string, Tally> tallies;
    std::vector<std::string> order; // of the strategies, as first tried
    std::vector<Found> found;
    size_t tried = 0, firstBreak = 0;
    double seconds = 0;
};

// Plays the plans in turn until the budget is spent, or the first break when one will do.
Search Play(Player& player, const SolutionPlay& play, const std::vector<Attempt>& attempts, double budget, size_t runs,
            bool oneWillDo) {
    Search search;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (; search.tried < attempts.size(); ++search.tried) {
        if (elapsed() > budget || search.tried >= runs || (oneWillDo && !search.found.empty())) break;
        const Attempt& a = attempts[search.tried];
        if (!search.tallies.count(a.strategy)) search.order.push_back(a.strategy);
        Tally& t = search.tallies[a.strategy];
        ++t.runs;
        const PlayResult r = player.Play(a.plan);
        if (!r.passed) continue;
        ++t.passes;
        const std::string skipped = Skipped(play.level, r, play.endFrame);
        if (skipped.empty()) continue;
        ++t.breaks;
        if (t.breaks > 3) continue; // a few proofs a strategy say enough
        search.found.push_back(
            {a.strategy, a.what, skipped, PlayReplay(play.level, r.struck, r.endFrame + 70), r.endFrame});
        if (search.found.size() == 1) search.firstBreak = search.tried + 1;
    }
    search.seconds = elapsed();
    return search;
}

// The table's lines, and each break with its proof: the replay the game itself passes. The
// number of breaks confirmed.
int Report(const CheckOptions& options, const Player& player, const SolutionPlay& play, const Search& search,
           size_t targeted, const std::filesystem::path& dir) {
    std::vector<std::string> proofs;
    for (const Found& f : search.found) proofs.push_back(f.replay);
    CheckOptions scratch = options;
    scratch.data = player.DataDir().string();
    std::vector<Verdict> verdicts = PlayReplays(scratch, dir / "proofs", proofs);
    // Once more for any the game did not pass: a run of the game can fail for want of a
    // temporary folder, and a break must not be lost to that.
    for (size_t i = 0; i < proofs.size(); ++i)
        if (!verdicts[i].passed) verdicts[i] = PlayReplays(scratch, dir / "again", {proofs[i]})[0];
    const size_t tried = search.tried;
    std::printf("level %2d: %zu needs, %zu of %zu targeted plans and %zu general ones played in %.1f s\n",
                play.level.number, play.level.needs.size(), std::min(tried, targeted), targeted,
                tried > targeted ? tried - targeted : 0, search.seconds);
    for (const std::string& s : search.order) {
        const Tally& t = search.tallies.at(s);
        std::printf("  %-16s %5d runs %4d passes %4d breaks\n", s.c_str(), t.runs, t.passes, t.breaks);
    }
    if (search.firstBreak) std::printf("  the first break came at run %zu\n", search.firstBreak);
    int confirmed = 0;
    for (size_t i = 0; i < search.found.size(); ++i) {
        const Found& f = search.found[i];
        const std::string file = (dir / "proofs" / ("r" + std::to_string(i) + ".replay")).string();
        confirmed += verdicts[i].passed;
        std::printf("  %s by %s: %s; %s; all saved at frame %d (the solution's: %d); %s\n",
                    verdicts[i].passed ? "BREAK" : "unconfirmed", f.strategy.c_str(), f.what.c_str(), f.skipped.c_str(),
                    f.endFrame, play.endFrame,
                    verdicts[i].passed ? ("proof " + file).c_str() : "its replay fails under --verify");
    }
    return confirmed;
}

int CheckLevel(const CheckOptions& options, const std::filesystem::path& source, const std::set<int>& known) {
    const LevelSource level = ReadLevel(source);
    const std::filesystem::path dir = options.work / ("level" + std::to_string(level.number));
    Player player(level, options.data, dir);
    const SolutionPlay play = WatchSolution(player);
    const int status = CheckNeeds(play);
    std::vector<Attempt> attempts = TargetedAttempts(play);
    const size_t targeted = attempts.size();
    for (Attempt& a : GeneralAttempts(play, MostGeneral)) attempts.push_back(std::move(a));
    const std::string only = Option(options, "--try", "");
    if (!only.empty()) return TryOnly(player, play, attempts, only, dir);
    // A level known to break needs one proof only.
    const Search search = Play(player, play, attempts, std::stod(Option(options, "--budget", "3")),
                               std::stoul(Option(options, "--runs", "1000000")), known.count(level.number) > 0);
    const int confirmed = Report(options, player, play, search, targeted, dir);
    return status | Judge("search", level.number, confirmed == 0, known);
}

} // namespace

int main(int argc, char** argv) {
    return RunLevelCheck(argc, argv, "search", CheckLevel, {"--budget", "--runs", "--try"},
                         "[--budget SECONDS] [--runs N] [--try TEXT]");
}
