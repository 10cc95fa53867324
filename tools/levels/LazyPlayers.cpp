// Plays every level as players who do not think would: one direction held, keys tapped at
// a steady beat, swaying, mashing. None may pass a level from 3 on. Also plays each
// solution without its key creature's work (it must fail) and at both ends of the clock.
//
// usage: pibbets_lazy_players CONTENT PIBBETS DATA WORKDIR [--known N,...] [--only N,...]
// Levels named by --known are reported but do not fail the run; --only plays just those.
#include <algorithm>
#include <cstdlib>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "tools/content/Level.h"
#include "tools/content/Source.h"

namespace fs = std::filesystem;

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

struct Verdict {
    bool passed = false;
    int secondsLeft = -1;
};

// Plays the replays with one run of the game and reads its PASSED and FAILED lines.
std::map<std::string, Verdict> Verify(const std::string& pibbets, const std::string& data,
                                      const std::vector<std::string>& replays) {
    std::string command = "'" + pibbets + "' --data '" + data + "' --verify";
    for (const std::string& r : replays) command += " '" + r + "'";
    std::map<std::string, Verdict> verdicts;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return verdicts;
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    const std::regex line("(PASSED|FAILED) (\\S+): (?:level \\d+, saved \\d+ of \\d+, (\\d+) seconds left)?");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        verdicts[m[2]] = {m[1] == "PASSED", m[3].matched ? std::stoi(m[3]) : -1};
    }
    return verdicts;
}

struct Row {
    LevelSource level;
    double playSeconds = 0;
    Verdict hardest, easiest, withoutKey;
    int lazyPassed = 0, lazyPlayed = 0;
    std::vector<std::string> passers;
    bool known = false;
};

std::string Write(const fs::path& file, const std::string& text) {
    std::ofstream(file) << text;
    return file.string();
}

Row Check(const fs::path& source, const std::string& pibbets, const std::string& data, const fs::path& work) {
    Row row;
    row.level = ReadLevel(source);
    const LevelSource& level = row.level;
    if (!level.keys.empty()) row.playSeconds = (level.keys.back().frame - level.keys.front().frame) / 70.0;
    const fs::path dir = work / ("level" + std::to_string(level.number));
    fs::create_directories(dir);
    std::vector<std::string> files = {Write(dir / "hardest.replay", SolutionReplay(level, 2)),
                                      Write(dir / "easiest.replay", SolutionReplay(level, 0))};
    if (level.keyCreature) {
        LevelSource idle = level;
        idle.keys = WithoutKeyCreature(level);
        files.push_back(Write(dir / "without-key.replay", SolutionReplay(idle, 2)));
    }
    // The lazy players get the easiest clock: four times the allowance, and a little more.
    const int end = level.seconds * 70 * 4 + 140;
    std::vector<Player> players = LazyPlayers(end);
    std::vector<std::string> lazyFiles;
    for (size_t i = 0; i < players.size(); ++i) {
        LevelSource lazy = level;
        lazy.keys = players[i].keys;
        lazy.endFrame = end + 70;
        lazyFiles.push_back(Write(dir / ("lazy" + std::to_string(i) + ".replay"), SolutionReplay(lazy, 0)));
    }
    files.insert(files.end(), lazyFiles.begin(), lazyFiles.end());
    std::map<std::string, Verdict> verdicts = Verify(pibbets, data, files);
    row.hardest = verdicts[files[0]];
    row.easiest = verdicts[files[1]];
    if (level.keyCreature) row.withoutKey = verdicts[files[2]];
    for (size_t i = 0; i < players.size(); ++i) {
        const auto found = verdicts.find(lazyFiles[i]);
        if (found == verdicts.end()) continue;
        ++row.lazyPlayed;
        if (found->second.passed) {
            ++row.lazyPassed;
            row.passers.push_back(players[i].name);
        }
    }
    return row;
}

const char* CreatureName(int k) {
    static const char* names[] = {"-", "leader", "tunneller", "builder", "digger", "blaster", "switcher"};
    return names[k];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s CONTENT PIBBETS DATA WORKDIR [--known N,N,...]\n", argv[0]);
        return 2;
    }
    const fs::path content = argv[1], work = argv[4];
    const std::string pibbets = argv[2], data = argv[3];
    std::set<int> known, only;
    for (int i = 5; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        std::stringstream list(argv[i + 1]);
        for (std::string n; std::getline(list, n, ',');)
            if (!n.empty()) (option == "--only" ? only : known).insert(std::stoi(n));
    }
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(content / "levels")) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() != ".txt" || name.rfind("Level", 0) != 0) continue;
        if (only.empty() || only.count(std::atoi(name.c_str() + 5))) sources.push_back(entry.path());
    }
    std::sort(sources.begin(), sources.end());
    fs::remove_all(work);

    std::vector<Row> rows(sources.size());
    std::mutex failed;
    std::vector<std::string> errors;
    size_t next = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (;;) {
                size_t i;
                {
                    std::lock_guard<std::mutex> lock(failed);
                    if (next >= sources.size()) return;
                    i = next++;
                }
                try {
                    rows[i] = Check(sources[i], pibbets, data, work);
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> lock(failed);
                    errors.push_back(sources[i].string() + ": " + e.what());
                }
            }
        });
    for (std::thread& t : threads) t.join();

    std::printf("%-5s %-32s %-9s %6s %6s %6s %-6s %-22s\n", "level", "title", "key", "play s", "hard", "easy", "lazy",
                "without key");
    for (Row& row : rows) {
        const LevelSource& l = row.level;
        if (l.number == 0) continue;
        row.known = known.count(l.number) > 0;
        const bool lazyCounts = l.number >= 3;
        const bool keyCounts = l.number >= 7;
        std::string withoutKey = !l.keyCreature          ? (keyCounts ? "no key creature named" : "-")
                                 : row.withoutKey.passed ? "PASSES"
                                                         : "fails";
        std::printf("%-5d %-32s %-9s %6.1f %6d %6d %2d/%-3d %-22s%s\n", l.number, ("\"" + l.title + "\"").c_str(),
                    CreatureName(l.keyCreature), row.playSeconds, row.hardest.secondsLeft, row.easiest.secondsLeft,
                    row.lazyPassed, row.lazyPlayed, withoutKey.c_str(), row.known ? "  (known)" : "");
        if (!row.passers.empty()) {
            std::string who;
            for (const std::string& p : row.passers) who += (who.empty() ? "" : ", ") + p;
            std::printf("      passed by: %s\n", who.c_str());
        }
        if (!row.hardest.passed) errors.push_back("level " + std::to_string(l.number) + ": the solution fails");
        if (row.known) continue;
        if (row.lazyPlayed == 0) errors.push_back("level " + std::to_string(l.number) + ": no lazy player was played");
        if (lazyCounts && row.lazyPassed)
            errors.push_back("level " + std::to_string(l.number) + ": " + std::to_string(row.lazyPassed) +
                             " lazy players pass it");
        if (keyCounts && (!l.keyCreature || row.withoutKey.passed))
            errors.push_back("level " + std::to_string(l.number) +
                             (l.keyCreature ? ": passes without its key creature" : ": names no key creature"));
    }
    double total = 0;
    for (const Row& row : rows) total += row.playSeconds;
    std::printf("all solutions: %.1f s of play\n", total);
    for (const std::string& e : errors) std::printf("FAIL %s\n", e.c_str());
    return errors.empty() ? 0 : 1;
}
