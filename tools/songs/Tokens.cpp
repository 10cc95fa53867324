// Expanding the notation's repeats and phrases, and the names of notes and chords.
#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <stdexcept>

#include "tools/songs/Notation.h"
#include "tools/songs/Tokens.h"

namespace song {

namespace {

// True when the words ran up to a closing )*N, which `at` is then past.
bool ExpandInto(const std::vector<std::string>& words, size_t& at, const Phrases& phrases,
                std::vector<std::string>& out, int depth) {
    // Brackets and phrases both add to the depth, so a phrase that names itself ends here instead
    // of recursing without end.
    if (depth > 16) throw std::runtime_error("phrases nested too deep");
    while (at < words.size()) {
        const std::string& w = words[at++];
        if (w == "(") {
            std::vector<std::string> group;
            if (!ExpandInto(words, at, phrases, group, depth + 1)) throw std::runtime_error("( without )*N");
            // The inner call stopped just past the closing word, so that word is at - 1: ")*3"
            // gives 3. "( k/2 ~/2 )*2" becomes k/2 ~/2 k/2 ~/2. A count of 0 drops the group.
            int times = std::stoi(words[at - 1].substr(2));
            for (int i = 0; i < times; ++i) out.insert(out.end(), group.begin(), group.end());
        } else if (w.rfind(")*", 0) == 0) {
            return true;
        } else if (w[0] == '$') {
            if (!phrases.count(w.substr(1))) throw std::runtime_error("no phrase " + w);
            // A phrase is expanded on its own, so its brackets must balance within it.
            auto inner = Expand(phrases.at(w.substr(1)), phrases, depth + 1);
            out.insert(out.end(), inner.begin(), inner.end());
        } else {
            out.push_back(w);
        }
    }
    // The words ran out: right for the outermost call, but an error for a bracket still open.
    return false;
}

const std::map<char, int> NoteSteps = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};

// Pitch class of a root name at the front of `text`; advances `at` past it.
int Root(const std::string& text, size_t& at) {
    if (text.empty() || !NoteSteps.count(text[0])) return -1;
    int pc = NoteSteps.at(text[0]);
    at = 1;
    if (at < text.size() && text[at] == '#') pc += 1, ++at;
    else if (at < text.size() && text[at] == 'b') pc -= 1, ++at;
    // Wraps at both ends: Cb is 11 and B# is 0.
    return (pc + 12) % 12;
}

} // namespace

std::vector<std::string> Expand(const std::string& text, const Phrases& phrases, int depth) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<std::string> out;
    size_t at = 0;
    if (ExpandInto(words, at, phrases, out, depth)) throw std::runtime_error(")*N without (");
    return out;
}

int Semitone(const std::string& name) {
    size_t at = 0;
    int pc = Root(name, at);
    if (pc < 0 || at + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[at]))) return -1;
    return (name[at] - '0') * 12 + pc;
}

Cell NoteCell(int semitone) {
    Cell c;
    // The module counts C as note 12 of the octave below: 60 becomes note 12 in octave 4, 61 note
    // 1 in octave 5. Numbers 1 to 96 fit.
    int octave = semitone / 12, pc = semitone % 12;
    c.note = static_cast<uint8_t>(pc == 0 ? 12 : pc);
    if (pc == 0) --octave;
    // The sign needs its own test, as -1 / 12 rounds to octave 0.
    if (semitone < 0 || octave < 0 || octave > 7) throw std::runtime_error("note out of the chip's range");
    c.octave = static_cast<uint8_t>(octave);
    return c;
}

std::vector<int> ChordTones(const std::string& name, int octave) {
    static const std::map<std::string, std::vector<int>> Qualities = {
        {"", {0, 4, 7}},     {"m", {0, 3, 7}},  {"dim", {0, 3, 6}}, {"sus4", {0, 5, 7}},
        {"sus2", {0, 2, 7}}, {"7", {0, 4, 10}}, {"m7", {0, 3, 10}}, {"maj7", {0, 4, 11}},
    };
    size_t at = 0;
    int root = Root(name, at);
    std::string quality = name.substr(std::min(at, name.size()));
    if (root < 0 || !Qualities.count(quality)) throw std::runtime_error("bad chord " + name);
    // Each tone goes into the octave from G below to F# of `octave`: close voicings that move
    // little from chord to chord.
    std::vector<int> tones;
    int low = octave * 12 - 5;
    for (int step : Qualities.at(quality)) {
        int pc = (root + step) % 12;
        int t = low + ((pc - low) % 12 + 12) % 12;
        tones.push_back(t);
    }
    std::sort(tones.begin(), tones.end());
    return tones;
}

} // namespace song
