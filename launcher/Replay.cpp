/*
 * Reads and writes the replay text format, one item per line, and the time and sound card
 * notations that the command line shares. ParseReplay splits the text into lines and words,
 * demands the header first and passes each later line to ParseLine, which checks its word count
 * against LineShapes before it touches a value. FormatReplay writes the same lines back. Parsing
 * stops at the first error, which names its line, and a replay counts as whole only once its 'end'
 * line has been read.
 */
#include "launcher/Replay.h"

#include "launcher/Language.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <sstream>

namespace {

// Machine times in a replay stop at ten million seconds, as --run-for does: in nanoseconds
// they still fit the machine's clock.
constexpr int64_t MaxReplayUs = 10'000'000LL * 1'000'000;
// Any other start level would play level 1.
constexpr int LevelCount = 25;

// Succeeds only when the number uses up the whole text and fits the type. Signed types accept a
// minus sign, which is why callers test for negative values themselves.
template <typename T> bool ParseNumber(const std::string& text, T& value, int base = 10) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return !text.empty() && ec == std::errc{} && end == text.data() + text.size();
}

// Two digits make a byte, so "0aff" gives 0a and ff. An odd length or a character that is no hex
// digit refuses the whole text.
std::optional<std::vector<uint8_t>> ParseHex(const std::string& text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        uint8_t b = 0;
        if (!ParseNumber(text.substr(i, 2), b, 16)) return std::nullopt;
        bytes.push_back(b);
    }
    return bytes;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Runs of blanks count as one separator, so no word can be empty or hold a blank.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Drops the part below a second: 3661999 gives "01:01:01".
std::string FormatTime(int64_t ms) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(ms / 3600000),
                  static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60));
    return text;
}

// How many values each line takes, and what they are: a line cut short says what it lacks.
struct LineShape {
    const char* key;
    size_t values; // after the key; SIZE_MAX: any number
    const char* what;
};
// A key that ParseLine handles must also be listed here, or ShapeProblem refuses it as unknown
// before ParseLine gets to it.
constexpr LineShape LineShapes[] = {
    {"data", 1, "the data's fingerprint"},
    {"time-of-day", 1, "a time of day HH:MM:SS"},
    {"sound-card", 1, "PORT,IRQ,DMA or none"},
    {"language", 1, "nl or en"},
    {"params", SIZE_MAX, ""},
    {"file", 2, "a file name and its contents in hex (or '-')"},
    {"level", 2, "a level and a difficulty"},
    {"skip-intro", 0, "nothing"},
    {"k", 2, "a machine microsecond and a hex byte"},
    {"end", 1, "a machine microsecond"},
};

// Needs at least one word, the key. An empty result promises ParseLine that the words it indexes
// are there: "k 5" has one value where two are needed, so it is reported as cut short.
std::string ShapeProblem(const std::vector<std::string>& w) {
    const auto shape =
        std::find_if(std::begin(LineShapes), std::end(LineShapes), [&](const LineShape& l) { return w[0] == l.key; });
    if (shape == std::end(LineShapes)) return "unknown line '" + w[0] + "'";
    const size_t given = w.size() - 1;
    if (shape->values == SIZE_MAX || given == shape->values) return {};
    const std::string missing = given < shape->values ? " is cut short" : " has more than it takes";
    return "'" + w[0] + "'" + missing + ": it takes " + shape->what;
}

// Applies one header or key line; returns an error text or empty.
std::string ParseLine(const std::vector<std::string>& w, Replay& r, bool& ended) {
    const std::string& key = w[0];
    if (ended) return "nothing may follow 'end'";
    if (std::string problem = ShapeProblem(w); !problem.empty()) return problem;
    if (key == "data") {
        r.dataFingerprint = w[1];
    } else if (key == "time-of-day") {
        const auto ms = ParseTimeOfDay(w[1]);
        if (!ms) return "time-of-day takes HH:MM:SS";
        r.timeOfDayMs = *ms;
    } else if (key == "sound-card") {
        r.soundCard = ParseSoundCard(w[1]);
        if (!r.soundCard) return "sound-card takes PORT,IRQ,DMA or none";
    } else if (key == "language") {
        if (!IsLanguage(w[1])) return "language takes nl or en";
        r.language = w[1];
    } else if (key == "params") {
        r.params.assign(w.begin() + 1, w.end());
    } else if (key == "file") {
        ReplayFile file{w[1], std::nullopt};
        // Three states are kept apart: "-" leaves the contents unset, "empty" is a file of zero
        // bytes, and anything else is hex. Zero bytes need a word of their own, as their hex would
        // be no word at all and the line would seem cut short.
        if (w[2] == "empty") {
            file.contents = std::vector<uint8_t>{};
        } else if (w[2] != "-") {
            file.contents = ParseHex(w[2]);
            if (!file.contents) return "file contents must be hex digits or '-'";
        }
        r.files.push_back(file);
    } else if (key == "level") {
        int level = 0, difficulty = 0;
        // The difficulty may go up to 255 here, wider than the 0 to 2 of --difficulty.
        if (!ParseNumber(w[1], level) || !ParseNumber(w[2], difficulty) || level < 1 || level > LevelCount ||
            difficulty < 0 || difficulty > 255)
            return "level takes a level of 1 to 25 and a difficulty of 0 to 255";
        r.level = level;
        r.difficulty = difficulty;
    } else if (key == "skip-intro") {
        r.skipIntro = true;
    } else if (key == "k") {
        ReplayKey k;
        if (!ParseNumber(w[1], k.timeUs) || k.timeUs < 0 || k.timeUs > MaxReplayUs || !ParseNumber(w[2], k.byte, 16))
            return "k takes a machine microsecond and a hex byte";
        // Keeps the keys sorted by time. Equal times are allowed and stay in the order of the
        // file.
        if (!r.keys.empty() && k.timeUs < r.keys.back().timeUs) return "key times must not go back";
        r.keys.push_back(k);
    } else if (key == "end") {
        if (!ParseNumber(w[1], r.endUs) || r.endUs < 0 || r.endUs > MaxReplayUs)
            return "end takes a machine microsecond";
        ended = true;
    }
    return {};
}

} // namespace

// The length is tested first, so the fixed positions are in range, and one-digit fields are
// refused. "01:02:03" gives ((1 * 60 + 2) * 60 + 3) * 1000 = 3723000 milliseconds.
std::optional<int64_t> ParseTimeOfDay(const std::string& text) {
    int h = 0, m = 0, s = 0;
    if (text.size() != 8 || text[2] != ':' || text[5] != ':' || !ParseNumber(text.substr(0, 2), h) ||
        !ParseNumber(text.substr(3, 2), m) || !ParseNumber(text.substr(6, 2), s) || h < 0 || h > 23 || m < 0 ||
        m > 59 || s < 0 || s > 59)
        return std::nullopt;
    return ((h * 60 + m) * 60 + s) * 1000LL;
}

std::optional<ReplaySoundCard> ParseSoundCard(const std::string& text) {
    if (text == "none") return ReplaySoundCard{false};
    const size_t a = text.find(',');
    // With no first comma, b becomes npos too, so one test covers both. A third comma ends up in
    // the DMA text and fails there as a number.
    const size_t b = a == std::string::npos ? a : text.find(',', a + 1);
    if (b == std::string::npos) return std::nullopt;
    ReplaySoundCard card;
    // Parsed into wider types and range-checked before being narrowed to a byte, so that a line of
    // 261 is refused instead of wrapping to 5.
    unsigned irq = 0, dma = 0;
    if (!ParseNumber(text.substr(0, a), card.basePort, 16) || !ParseNumber(text.substr(a + 1, b - a - 1), irq) ||
        !ParseNumber(text.substr(b + 1), dma) || irq > 15 || dma > 3)
        return std::nullopt;
    // sound.cfg can only describe a base port of 0x200 + 16 x code; 0x200-0x2F0 is free.
    if ((card.basePort & 0xF) != 0 || card.basePort < 0x200 || card.basePort > 0x2F0) return std::nullopt;
    card.irq = static_cast<uint8_t>(irq);
    card.dmaChannel = static_cast<uint8_t>(dma);
    return card;
}

// The reverse of ParseSoundCard: the port is hex without a prefix and the other two are decimal,
// as in "220,5,1".
std::string FormatSoundCard(const ReplaySoundCard& card) {
    if (!card.present) return "none";
    char text[32];
    std::snprintf(text, sizeof text, "%x,%u,%u", card.basePort, card.irq, card.dmaChannel);
    return text;
}

ReplayParse ParseReplay(const std::string& text) {
    ReplayParse result;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool ended = false;
    bool headerSeen = false;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto words = Words(line);
        // Blank lines are skipped, even before the header, but still counted, so that the number
        // in an error matches the file.
        if (words.empty()) continue;
        std::string error;
        if (line.find('\0') != std::string::npos) {
            error = "holds a NUL byte";
        } else if (!headerSeen) {
            if (words.size() != 2 || words[0] != "pibbets-replay" || words[1] != "1")
                error = "not a pibbets replay (version 1)";
            headerSeen = true;
        } else {
            error = ParseLine(words, result.replay, ended);
        }
        if (!error.empty()) {
            result.error = "line " + std::to_string(number) + ": " + error;
            return result;
        }
    }
    // Reached when no line was at fault: either the text held no words at all, or it stopped
    // before 'end', as a recording cut off halfway does.
    if (!headerSeen) result.error = "line 1: not a pibbets replay (version 1)";
    else if (!ended) result.error = "line " + std::to_string(number) + ": the replay has no 'end' line";
    return result;
}

// Writes lines in a form ParseReplay reads. It checks nothing itself: the keys must already be in
// time order, and a blank inside a parameter or file name would split it into two words on
// reading.
std::string FormatReplay(const Replay& r) {
    std::string text = "pibbets-replay 1\n";
    if (!r.dataFingerprint.empty()) text += "data " + r.dataFingerprint + "\n"; // "data" alone reads as no line
    text += "time-of-day " + FormatTime(r.timeOfDayMs) + "\n";
    if (r.soundCard) text += "sound-card " + FormatSoundCard(*r.soundCard) + "\n";
    if (!r.language.empty()) text += "language " + r.language + "\n";
    text += "params";
    for (const std::string& p : r.params) text += " " + p;
    text += "\n";
    for (const ReplayFile& f : r.files)
        text += "file " + f.name + " " + (!f.contents ? "-" : f.contents->empty() ? "empty" : Hex(*f.contents)) + "\n";
    // A level without a difficulty is written with 0, because the line must hold two values.
    if (r.level) text += "level " + std::to_string(*r.level) + " " + std::to_string(r.difficulty.value_or(0)) + "\n";
    if (r.skipIntro) text += "skip-intro\n";
    for (const ReplayKey& k : r.keys) {
        char line[48];
        std::snprintf(line, sizeof line, "k %lld %02x\n", static_cast<long long>(k.timeUs), k.byte);
        text += line;
    }
    text += "end " + std::to_string(r.endUs) + "\n";
    return text;
}
