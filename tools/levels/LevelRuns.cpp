/*
 * Turns a check's command line into options, picks the level sources it asks for, and has the game
 * play batches of replays in child processes. RunCheck is the outer frame: it parses the options,
 * loads the known failures, runs the check and maps exceptions to exit codes. RunLevelCheck adds a
 * loop over the levels. Within a check, PlayReplays writes the replays to disk and shares them out
 * among threads, which fill one vector of verdicts, and Judge turns a level's result into a
 * status.
 */
#include "tools/levels/LevelRuns.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tools/content/Source.h"

namespace fs = std::filesystem;

namespace {

// Refuses trailing text as well as text without a number: for "12x" stoi stops after 2 of 3
// characters, so this throws instead of returning 12.
int Number(const std::string& text) {
    size_t used = 0;
    const int n = std::stoi(text, &used);
    if (used != text.size()) throw std::invalid_argument("not a number: " + text);
    return n;
}

// One run of the game over a batch of replays; fills in the verdicts of those it names.
void VerifyBatch(const CheckOptions& options, const std::vector<std::string>& files, size_t first, size_t count,
                 std::vector<Verdict>& verdicts) {
    std::string command = "'" + options.pibbets + "' --data '" + options.data + "' --verify";
    for (size_t i = first; i < first + count; ++i) command += " '" + files[i] + "'";
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    // Replays without a line of output keep their default verdict, played = false, which callers
    // can tell from a failed one. The same holds when the game cannot be started.
    if (!pipe) return;
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    std::map<std::string, size_t> index;
    for (size_t i = first; i < first + count; ++i) index[files[i]] = i;
    // The part after the colon is optional. "PASSED w/r3.replay: level 7, saved 5 of 10, 42
    // seconds left" gives 42 seconds; without that part the third group is unmatched and
    // secondsLeft becomes -1.
    static const std::regex line("(PASSED|FAILED) (\\S+): (?:level \\d+, saved \\d+ of \\d+, (\\d+) seconds left)?");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const auto found = index.find(m[2]);
        if (found == index.end()) continue;
        verdicts[found->second] = {true, m[1] == "PASSED", m[3].matched ? std::stoi(m[3]) : -1};
    }
}

} // namespace

CheckOptions ReadCheckOptions(int argc, char** argv, const std::set<std::string>& extra) {
    CheckOptions o;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.rfind("--", 0) != 0) {
            words.push_back(word);
            continue;
        }
        if (i + 1 >= argc) throw std::invalid_argument(word + " needs a value");
        const std::string value = argv[++i];
        if (word == "--level") {
            std::stringstream list(value);
            for (std::string n; std::getline(list, n, ',');) o.levels.insert(Number(n));
        } else if (word == "--known") {
            o.known = value;
        } else if (word == "--jobs") {
            // At least one job, since PlayReplays divides by this number and would start no thread
            // for zero.
            o.jobs = std::max(1, Number(value));
        } else if (extra.count(word)) {
            // Name and value go in as a pair, so names sit at even indexes; the level search steps
            // through the list by two.
            o.unclaimed.push_back(word);
            o.unclaimed.push_back(value);
        } else {
            throw std::invalid_argument("unknown option " + word);
        }
    }
    if (words.size() != 4) throw std::invalid_argument("CONTENT PIBBETS DATA WORKDIR are needed");
    o.content = words[0];
    o.pibbets = words[1];
    o.data = words[2];
    o.work = words[3];
    return o;
}

std::string CheckUsage(const char* program, const std::string& extra) {
    return std::string("usage: ") + program +
           " CONTENT PIBBETS DATA WORKDIR [--level N[,N...]] [--known FILE] [--jobs N]" + (extra.empty() ? "" : " ") +
           extra;
}

std::vector<fs::path> LevelSources(const CheckOptions& options) {
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(options.content / "levels")) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() != ".txt" || name.rfind("Level", 0) != 0) continue;
        // The number is read after the five letters of "Level", so Level07 counts as 7.
        if (options.levels.empty() || options.levels.count(std::atoi(name.c_str() + 5)))
            sources.push_back(entry.path());
    }
    // Directory order is unspecified. Sorting compares paths, not numbers, so levels run in
    // numeric order as long as their numbers are padded to the same width.
    std::sort(sources.begin(), sources.end());
    if (sources.empty()) throw std::invalid_argument("no such level under " + (options.content / "levels").string());
    return sources;
}

std::set<int> KnownFailures(const fs::path& file, const std::string& check) {
    std::set<int> known;
    if (file.empty()) return known;
    // A file that was named but is missing is an error, so a mistyped path is not taken for an
    // empty list.
    if (!fs::exists(file)) throw std::invalid_argument("no known-failures file " + file.string());
    for (const SourceLine& line : ReadSource(file))
        if (line.words.size() >= 2 && line.words[0] == check) known.insert(line.Int(1));
    return known;
}

std::vector<Verdict> PlayReplays(const CheckOptions& options, const fs::path& dir,
                                 const std::vector<std::string>& replays) {
    fs::create_directories(dir);
    std::vector<std::string> files;
    for (size_t i = 0; i < replays.size(); ++i) {
        // The name carries the replay's index, and the level search rebuilds it to print where a
        // proof lies. A second call with the same dir overwrites these files.
        files.push_back((dir / ("r" + std::to_string(i) + ".replay")).string());
        std::ofstream(files.back()) << replays[i];
    }
    // Sized before the threads start: each writes only to the elements of its own batch, so the
    // vector needs no lock.
    std::vector<Verdict> verdicts(replays.size());
    // Small batches, taken in turn, keep the processes busy to the end.
    const size_t batch = std::clamp<size_t>(replays.size() / size_t(options.jobs * 4), 1, 40);
    // With 100 replays and 2 jobs a batch is 100 / 8 = 12, and the ninth takes the 4 left over.
    // The lower bound of 1 matters for short lists, where a batch of 0 would never move next
    // forward.
    size_t next = 0;
    std::mutex taking;
    std::vector<std::thread> threads;
    for (int t = 0; t < options.jobs; ++t)
        threads.emplace_back([&] {
            for (;;) {
                size_t first;
                {
                    std::lock_guard<std::mutex> lock(taking);
                    if (next >= files.size()) return;
                    first = next;
                    next = std::min(files.size(), next + batch);
                }
                // Runs outside the lock, which guards only next; holding it here would make the
                // games play one after another.
                VerifyBatch(options, files, first, std::min(batch, files.size() - first), verdicts);
            }
        });
    for (std::thread& t : threads) t.join();
    return verdicts;
}

int Judge(const std::string& check, int level, bool passed, const std::set<int>& known) {
    const bool listed = known.count(level) > 0;
    if (passed && !listed) return 0;
    if (!passed && listed) {
        std::printf("level %d: fails the %s check, as the known-failures list says\n", level, check.c_str());
        return 0;
    }
    // A listed level that passes also counts as a failure, which keeps the list from going stale.
    if (passed)
        std::printf("FAIL level %d: passes the %s check now: take it off the known-failures list\n", level,
                    check.c_str());
    else std::printf("FAIL level %d: fails the %s check\n", level, check.c_str());
    return 1;
}

int RunCheck(int argc, char** argv, const std::string& check, const Check& run, const std::set<std::string>& extra,
             const std::string& usage) {
    try {
        const CheckOptions options = ReadCheckOptions(argc, argv, extra);
        return run(options, KnownFailures(options.known, check));
    } catch (const std::invalid_argument& e) {
        // An invalid_argument thrown by the check itself lands here too, such as the one from
        // LevelSources when no level matches.
        std::fprintf(stderr, "%s\n%s\n", e.what(), CheckUsage(argv[0], usage).c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

int RunLevelCheck(int argc, char** argv, const std::string& check, LevelCheck level, const std::set<std::string>& extra,
                  const std::string& usage) {
    const auto each = [level](const CheckOptions& options, const std::set<int>& known) {
        int status = 0;
        // The status is or-ed in after the call, so a failing level does not stop the later ones;
        // an exception does.
        for (const fs::path& source : LevelSources(options)) status |= level(options, source, known);
        return status;
    };
    return RunCheck(argc, argv, check, each, extra, usage);
}
