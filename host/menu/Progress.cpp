/*
 * Keeps a record for each level and difficulty and carries it to and from a text file. The two
 * Note functions only ever raise a record and tell whether it changed. FormatProgress and
 * ParseProgress share one order of six columns, so a new column has to go into both.
 */
#include "host/menu/Progress.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/Files.h"

namespace {

bool InRange(int level, int difficulty) {
    return level >= 1 && level <= LevelCount && difficulty >= 0 && difficulty < DifficultyCount;
}

} // namespace

bool NoteLevelStart(Progress& p, int level, int difficulty) {
    if (!InRange(level, difficulty) || p.At(level, difficulty).reached) return false;
    p.At(level, difficulty).reached = true;
    return true;
}

bool NoteLevelEnd(Progress& p, int level, int difficulty, int saved, int atStart, bool passed, int timeLeft) {
    if (!InRange(level, difficulty)) return false;
    LevelRecord& r = p.At(level, difficulty);
    // A copy, because r refers into the progress itself and is changed below.
    const LevelRecord before = r;
    r.reached = true;
    r.atStart = std::max(r.atStart, atStart);
    if (passed) {
        r.passed = true;
        // Each best is kept by itself: passing with 40 saved and 500 frames left, then with 45 and
        // 300, leaves 45 and 500. A failed try reaches neither.
        r.bestSaved = std::max(r.bestSaved, saved);
        r.bestTimeLeft = std::max(r.bestTimeLeft, timeLeft);
    }
    return !(r == before);
}

// One line per level and difficulty that was reached.
std::string FormatProgress(const Progress& p) {
    std::ostringstream out;
    out << "# Pibbets progress, kept by the game's window: level difficulty state saved of-start time-left-frames\n";
    for (int level = 1; level <= LevelCount; ++level)
        for (int d = 0; d < DifficultyCount; ++d) {
            const LevelRecord& r = p.At(level, d);
            if (!r.reached) continue;
            out << level << ' ' << d << ' ' << (r.passed ? "passed" : "reached") << ' ' << r.bestSaved << ' '
                << r.atStart << ' ' << r.bestTimeLeft << '\n';
        }
    return out.str();
}

Progress ParseProgress(const std::string& text) {
    Progress p;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        int level = 0, d = 0, saved = 0, atStart = 0, timeLeft = 0;
        std::string state, rest;
        // A line must hold exactly six fields; a missing one, a word for a number or anything
        // extra drops that line alone. The heading goes the same way, as its # is no number. The
        // range test has to pass before At is used below.
        if (!(in >> level >> d >> state >> saved >> atStart >> timeLeft) || (in >> rest) || !InRange(level, d) ||
            (state != "passed" && state != "reached"))
            continue;
        const bool passed = state == "passed";
        // Bests count only for a passed level: "2 0 reached 5 20 9" keeps 20 at the start but -1
        // for both bests. Negative numbers in a passed line become 0, and a later line for the
        // same place replaces an earlier one.
        p.At(level, d) = LevelRecord{true, passed, passed ? std::max(saved, 0) : -1, std::max(atStart, 0),
                                     passed ? std::max(timeLeft, 0) : -1};
    }
    return p;
}

std::filesystem::path ProgressPath(const std::filesystem::path& saveDir, const std::string& fingerprint) {
    return saveDir / ("progress-" + fingerprint + ".txt");
}

Progress ReadProgress(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened leaves the text empty, which parses to a fresh Progress.
    text << in.rdbuf();
    return ParseProgress(text.str());
}

bool WriteProgress(const std::filesystem::path& path, const Progress& p) {
    const std::string text = FormatProgress(p);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    return WriteFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end()));
}
