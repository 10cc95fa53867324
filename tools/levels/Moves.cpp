/*
 * Pairs a solution's presses and releases by index, groups the pairs into moves, and builds a
 * shifted copy of the keys for one move. Grouping and shifting pair the same unshifted list, so a
 * Move's indices hold only for the list it was made from.
 */
#include "tools/levels/Moves.h"

#include <algorithm>
#include <map>

namespace {

constexpr uint8_t Break = 0x80, Shift = 0x2A;
constexpr int TapFrames = 3, ChordFrames = 2;

struct Hold {
    size_t press = 0, release = SIZE_MAX;
};

std::vector<Hold> Holds(const std::vector<SolutionKey>& keys) {
    std::vector<Hold> holds;
    std::map<uint8_t, size_t> open; // key -> its hold
    for (size_t i = 0; i < keys.size(); ++i) {
        const uint8_t code = keys[i].scanCode & 0x7F;
        if (!(keys[i].scanCode & Break)) {
            if (open.count(code)) continue; // a repeat of a held key is no new move
            open[code] = holds.size();
            holds.push_back({i, SIZE_MAX});
        } else if (open.count(code)) {
            holds[open[code]].release = i;
            open.erase(code);
        }
    }
    return holds;
}

std::string KeyName(uint8_t code) {
    static const std::map<uint8_t, std::string> names = {{0x4B, "left"}, {0x4D, "right"}, {0x48, "up"},
                                                         {0x1D, "ctrl"}, {0x39, "space"}, {0x2A, "shift"}};
    const auto found = names.find(code & 0x7F);
    return found == names.end() ? "key" : found->second;
}

} // namespace

std::vector<Move> SolutionMoves(const std::vector<SolutionKey>& keys) {
    const std::vector<Hold> holds = Holds(keys);
    std::vector<Move> chords, releases;
    // No press at frame 0 or later can join these values, so the first hold opens a chord before
    // chords.back() is used.
    int first = -1000, shiftUntil = -1;
    for (const Hold& h : holds) {
        const SolutionKey& press = keys[h.press];
        // The window counts from the chord's first key, not its latest: of presses at 10, 12 and
        // 13 the first two join, and 13 opens a new chord unless a Shift is still down.
        const bool joins = press.frame - first <= ChordFrames || press.frame < shiftUntil;
        if (!joins) {
            chords.push_back({press.frame, "", {}});
            first = press.frame;
            shiftUntil = -1;
        }
        Move& chord = chords.back();
        chord.what += (chord.what.empty() ? "" : "+") + KeyName(press.scanCode);
        chord.keys.push_back(h.press);
        if (h.release == SIZE_MAX) continue;
        chord.keys.push_back(h.release);
        // Pressed at 100 and let go at 103 is a tap; let go at 104, the release also becomes a
        // move of its own, except for Shift.
        const int release = keys[h.release].frame;
        if ((press.scanCode & 0x7F) == Shift) shiftUntil = std::max(shiftUntil, release);
        else if (release - press.frame > TapFrames)
            releases.push_back({release, "release " + KeyName(press.scanCode), {h.release}});
    }
    chords.insert(chords.end(), releases.begin(), releases.end());
    std::stable_sort(chords.begin(), chords.end(), [](const Move& a, const Move& b) { return a.frame < b.frame; });
    return chords;
}

std::vector<SolutionKey> Moved(const std::vector<SolutionKey>& keys, const Move& move, int by) {
    std::vector<SolutionKey> out = keys;
    for (size_t i : move.keys) {
        out[i].frame += by;
        if (out[i].frame < 0) return {};
    }
    // A release moved alone must still come after its press.
    for (const Hold& h : Holds(keys))
        if (h.release != SIZE_MAX && out[h.release].frame <= out[h.press].frame) return {};
    // Sorting has to wait until here, as the checks above use indices into the unsorted order.
    std::stable_sort(out.begin(), out.end(),
                     [](const SolutionKey& a, const SolutionKey& b) { return a.frame < b.frame; });
    return out;
}
