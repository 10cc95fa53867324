// Plays every level as players who do not think would: one direction held, keys tapped at
// a steady beat, swaying, mashing. None may pass a level from 3 on. Also plays each
// solution without its key creature's work (it must fail from level 7 on) and at both ends
// of the clock, for the table.
#include <algorithm>
#include <cstdio>
#include <random>

#include "tools/levels/LevelRuns.h"

namespace {

constexpr uint8_t Left = 0x4B, Right = 0x4D, Up = 0x48, Ctrl = 0x1D, Space = 0x39, Shift = 0x2A;
constexpr uint8_t Break = 0x80;
constexpr int Tap = 3;

struct Player {
    std::string name;
    std::vector<SolutionKey> keys;
};

struct Keys {
    std::vector<SolutionKey> list;
    void Press(int frame, uint8_t key) { list.push_back({frame, key}); }
    void Release(int frame, uint8_t key) { list.push_back({frame, uint8_t(key | Break)}); }
    void TapKey(int frame, uint8_t key) {
        Press(frame, key);
        Release(frame + Tap, key);
    }
    void ShiftSpace(int frame) {
        Press(frame, Shift);
        TapKey(frame + 1, Space);
        Release(frame + 2 + Tap, Shift);
    }
};

// The beats: what is tapped, and how often, while a direction is held.
struct Beat {
    const char* what;
    int space, shiftSpace, ctrl; // frames between taps, 0 for never
};

const Beat Beats[] = {
    {"", 0, 0, 0},
    {"ctrl/20", 0, 0, 20},
    {"ctrl/50", 0, 0, 50},
    {"ctrl/140", 0, 0, 140},
    {"space/70", 70, 0, 0},
    {"space/210", 210, 0, 0},
    {"space/700", 700, 0, 0},
    {"space/1400", 1400, 0, 0},
    {"shift+space/70", 0, 70, 0},
    {"shift+space/210", 0, 210, 0},
    {"shift+space/700", 0, 700, 0},
    {"space/70 ctrl/25", 70, 0, 25},
    {"space/210 ctrl/30", 210, 0, 30},
    {"space/700 ctrl/50", 700, 0, 50},
    {"space/1400 ctrl/40", 1400, 0, 40},
    {"shift+space/210 ctrl/30", 0, 210, 30},
    {"shift+space/700 ctrl/45", 0, 700, 45},
};

void Taps(Keys& k, const Beat& beat, int end) {
    // Offsets keep a tap of Space from landing on a tap of Ctrl.
    for (int f = beat.space; beat.space && f < end; f += beat.space) k.TapKey(f, Space);
    for (int f = beat.shiftSpace; beat.shiftSpace && f < end; f += beat.shiftSpace) k.ShiftSpace(f);
    for (int f = beat.ctrl + 7; beat.ctrl && f < end; f += beat.ctrl) k.TapKey(f, Ctrl);
}

std::vector<Player> LazyPlayers(int end) {
    std::vector<Player> players;
    for (const uint8_t dir : {Right, Left})
        for (const Beat& beat : Beats) {
            Keys k;
            k.Press(1, dir);
            Taps(k, beat, end);
            players.push_back(
                {std::string(dir == Right ? "right" : "left") + (*beat.what ? " " : "") + beat.what, k.list});
        }
    // Walking back and forth, alone and with the action key and selection going round.
    for (const int half : {35, 140, 420})
        for (const Beat& beat : {Beats[0], Beats[5], Beats[12]}) {
            Keys k;
            for (int f = 1, i = 0; f < end; f += half, ++i) {
                const uint8_t now = i % 2 ? Left : Right, before = i % 2 ? Right : Left;
                if (i) k.Release(f, before);
                k.Press(f, now);
            }
            Taps(k, beat, end);
            players.push_back({"sway/" + std::to_string(half) + (*beat.what ? " " : "") + beat.what, k.list});
        }
    // Mashers: random keys at random moments, held for random spans.
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        std::mt19937 random(seed);
        Keys k;
        uint8_t held = 0;
        for (int f = 1; f < end; f += 3 + int(random() % 40)) {
            const uint32_t roll = random() % 100;
            if (roll < 40) {
                const uint8_t want = roll < 18 ? Right : roll < 34 ? Left : 0;
                if (held) k.Release(f, held);
                if (want) k.Press(f, want);
                held = want;
            } else if (roll < 60) {
                k.TapKey(f, Ctrl);
            } else if (roll < 64) {
                k.Press(f, Ctrl); // held for a while: repeats the action
                k.Release(f + 20 + int(random() % 100), Ctrl);
                f += 120;
            } else if (roll < 82) {
                k.TapKey(f, Space);
            } else if (roll < 94) {
                k.ShiftSpace(f);
            } else {
                k.TapKey(f, Up);
            }
        }
        players.push_back({"masher " + std::to_string(seed), k.list});
    }
    for (Player& p : players)
        std::stable_sort(p.keys.begin(), p.keys.end(),
                         [](const SolutionKey& a, const SolutionKey& b) { return a.frame < b.frame; });
    return players;
}

struct Row {
    LevelSource level;
    double playSeconds = 0;
    Verdict hardest, easiest, withoutKey;
    int lazyPassed = 0, lazyPlayed = 0;
    std::vector<std::string> passers;
};

Row Play(const CheckOptions& options, const std::filesystem::path& source) {
    Row row;
    row.level = ReadLevel(source);
    const LevelSource& level = row.level;
    if (!level.keys.empty()) row.playSeconds = (level.keys.back().frame - level.keys.front().frame) / 70.0;
    std::vector<std::string> replays = {SolutionReplay(level, 2), SolutionReplay(level, 0)};
    if (level.keyCreature) {
        LevelSource idle = level;
        idle.keys = WithoutKeyCreature(level);
        replays.push_back(SolutionReplay(idle, 2));
    }
    const size_t firstLazy = replays.size();
    // The lazy players get the easiest clock: four times the allowance, and a little more.
    const int end = level.seconds * 70 * 4 + 140;
    const std::vector<Player> players = LazyPlayers(end);
    for (const Player& player : players) {
        LevelSource lazy = level;
        lazy.keys = player.keys;
        lazy.endFrame = end + 70;
        replays.push_back(SolutionReplay(lazy, 0));
    }
    const std::vector<Verdict> verdicts =
        PlayReplays(options, options.work / ("level" + std::to_string(level.number)), replays);
    row.hardest = verdicts[0];
    row.easiest = verdicts[1];
    if (level.keyCreature) row.withoutKey = verdicts[2];
    for (size_t i = 0; i < players.size(); ++i) {
        const Verdict& v = verdicts[firstLazy + i];
        row.lazyPlayed += v.played;
        if (!v.passed) continue;
        ++row.lazyPassed;
        row.passers.push_back(players[i].name);
    }
    return row;
}

const char* CreatureName(int k) {
    static const char* names[] = {"-", "leader", "tunneller", "builder", "digger", "blaster", "switcher"};
    return names[k];
}

void Print(const Row& row) {
    const LevelSource& l = row.level;
    const std::string withoutKey = !l.keyCreature ? "-" : row.withoutKey.passed ? "PASSES" : "fails";
    std::printf("%-5d %-32s %-9s %6.1f %6d %6d %2d/%-3d %-22s\n", l.number, ("\"" + l.title + "\"").c_str(),
                CreatureName(l.keyCreature), row.playSeconds, row.hardest.secondsLeft, row.easiest.secondsLeft,
                row.lazyPassed, row.lazyPlayed, withoutKey.c_str());
    if (row.passers.empty()) return;
    std::string who;
    for (const std::string& p : row.passers) who += (who.empty() ? "" : ", ") + p;
    std::printf("      passed by: %s\n", who.c_str());
}

// What the level does wrong: lazy players pass it from level 3 on; from level 7 on it passes
// without its key creature, or names none.
std::vector<std::string> Faults(const Row& row) {
    const LevelSource& l = row.level;
    std::vector<std::string> faults;
    if (row.lazyPlayed == 0) faults.push_back("no lazy player was played");
    if (l.number >= 3 && row.lazyPassed) faults.push_back(std::to_string(row.lazyPassed) + " lazy players pass it");
    if (l.number >= 7 && !l.keyCreature) faults.push_back("names no key creature");
    if (l.number >= 7 && l.keyCreature && row.withoutKey.passed) faults.push_back("passes without its key creature");
    return faults;
}

int CheckLevels(const CheckOptions& options, const std::set<int>& known) {
    std::printf("%-5s %-32s %-9s %6s %6s %6s %-6s %-22s\n", "level", "title", "key", "play s", "hard", "easy", "lazy",
                "without key");
    int status = 0;
    double total = 0;
    for (const std::filesystem::path& source : LevelSources(options)) {
        const Row row = Play(options, source);
        total += row.playSeconds;
        Print(row);
        const std::vector<std::string> faults = Faults(row);
        for (const std::string& f : faults) std::printf("      %s\n", f.c_str());
        status |= Judge("lazy", row.level.number, faults.empty(), known);
    }
    std::printf("these solutions: %.1f s of play\n", total);
    return status;
}

} // namespace

int main(int argc, char** argv) { return RunCheck(argc, argv, "lazy", CheckLevels); }
