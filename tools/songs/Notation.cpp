/*
 * Reads a song from text, one statement a line, into a Song. ParseNotation hands each line to
 * Line, which picks a reader by the first word; the Reader carries names and the current pattern
 * from line to line. A name must therefore be defined above its use: instruments before kits and
 * channel lines, phrases before the channel lines that use them, patterns before the order. Any
 * failure inside a line comes out with its line number in front.
 */
#include "tools/songs/Notation.h"

#include <sstream>
#include <stdexcept>

#include "tools/songs/Tokens.h"

namespace song {

namespace {

// A comment starts with a # at the start of a line or after a space; F#4 is a note.
std::string StripComment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

// What a kit name stands for: a fixed note with its own instrument and effect.
struct KitDrum {
    uint8_t instrument = 0;
    int semitone = 0;
    uint8_t effect = 0, parameter = 0;
};

struct Reader {
    Song song;
    std::map<std::string, uint8_t> instruments;
    std::map<uint8_t, bool> breathes; // by instrument number
    std::map<std::string, KitDrum> kit;
    Phrases phrases;
    std::map<std::string, uint8_t> patternNumbers;
    // Stays -1 until the first pattern line, and ChannelLine refuses to write before that.
    int pattern = -1; // the pattern that channel lines fill
};

// A token's name and its length in lines ("C5/4!40" gives "C5", 4 and level 40).
struct Token {
    std::string name;
    int lines = 0;
    // -1 means that the token gives no level.
    int level = -1;
};

Token SplitToken(const std::string& text) {
    auto slash = text.find('/');
    if (slash == std::string::npos) throw std::runtime_error("token without length: " + text);
    Token t{text.substr(0, slash)};
    auto bang = text.find('!', slash);
    // Without a "!", bang is npos and the count becomes huge, which substr cuts to the end of the
    // text. In "C5/4!40" the slash is at 2 and the bang at 4, so one character, "4", is read.
    t.lines = std::stoi(text.substr(slash + 1, bang - slash - 1));
    if (bang != std::string::npos) t.level = std::stoi(text.substr(bang + 1));
    if (t.lines < 1 || t.level > 63) throw std::runtime_error("bad token " + text);
    return t;
}

// Every note names its instrument: it costs no byte, and a note then sounds the same whatever
// played on the channel before it, also after a jump in the order.
void Place(Pattern& p, int line, int channel, const Cell& cell) {
    if (line >= Lines) throw std::runtime_error("channel runs past line 63");
    p[static_cast<size_t>(line)][static_cast<size_t>(channel)] = cell;
}

// Kit names are looked up before notes, so a kit entry named like a note hides it. A drum brings
// its own instrument and ignores the channel line's.
Cell TokenCell(const Reader& r, const Token& t, uint8_t instrument) {
    if (r.kit.count(t.name)) {
        const KitDrum& d = r.kit.at(t.name);
        Cell c = NoteCell(d.semitone);
        c.instrument = d.instrument, c.effect = d.effect, c.parameter = d.parameter;
        return c;
    }
    int semitone = Semitone(t.name);
    if (semitone < 0) throw std::runtime_error("not a note: " + t.name);
    Cell c = NoteCell(semitone);
    c.instrument = instrument;
    return c;
}

void ChannelLine(Reader& r, const std::string& head, const std::string& body) {
    std::istringstream words(head);
    std::string channels, instrumentName, chords;
    int octave = 0;
    words >> channels >> instrumentName >> chords >> octave;
    if (r.pattern < 0) throw std::runtime_error("channel line outside a pattern");
    Pattern& pattern = r.song.patterns[static_cast<size_t>(r.pattern)];
    if (!r.instruments.count(instrumentName) && instrumentName != "-")
        throw std::runtime_error("no instrument " + instrumentName);
    uint8_t instrument = instrumentName == "-" ? 0 : r.instruments.at(instrumentName);
    // stoi stops at the dash, so "0-2" gives 0 here.
    int first = std::stoi(channels);
    auto dash = channels.find('-');
    int last = dash == std::string::npos ? first : std::stoi(channels.substr(dash + 1));
    // Three channels and the word "chords" require each other, one channel for each tone. Other
    // widths repeat the same note: "0-1" doubles it.
    if (first < 0 || last >= Channels || (chords == "chords") != (last == first + 2))
        throw std::runtime_error("bad channels " + channels);
    std::vector<Token> tokens;
    for (const std::string& text : Expand(body, r.phrases)) tokens.push_back(SplitToken(text));
    // A note that runs straight into the next one on a breathing instrument is let go on its
    // last line: the chip restarts a note's wave at its key-on, and a note that is still
    // sounding then clicks.
    std::vector<int> breathAt(tokens.size(), -1);
    if (r.breathes[instrument])
        for (size_t k = 0; k < tokens.size(); ++k) {
            if (tokens[k].name == "-" || tokens[k].name == "~") continue;
            size_t next = k + 1;
            int length = tokens[k].lines;
            while (next < tokens.size() && tokens[next].name == "~") length += tokens[next++].lines;
            if (next < tokens.size() && tokens[next].name != "-" && length >= 2) breathAt[k] = length - 1;
        }
    int line = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (breathAt[k] >= 0)
            for (int i = 0; i <= last - first; ++i) {
                Cell off;
                off.note = KeyOffNote;
                // breathAt counts from the note's own start, so this can land inside a later hold.
                // It survives there because a hold writes no cell.
                Place(pattern, line + breathAt[k], first + i, off);
            }
        for (int i = 0; i <= last - first; ++i) {
            Cell c;
            if (t.name == "-") c.note = KeyOffNote;
            else if (t.name == "~") continue;
            else if (chords == "chords")
                c = NoteCell(ChordTones(t.name, octave)[static_cast<size_t>(i)]), c.instrument = instrument;
            else c = TokenCell(r, t, instrument);
            // A level takes the cell's only effect slot, so it replaces the effect that a kit drum
            // brings.
            if (t.level >= 0) c.effect = 12, c.parameter = static_cast<uint8_t>(t.level);
            Place(pattern, line, first + i, c);
        }
        line += t.lines;
    }
    if (line > Lines) throw std::runtime_error("channel runs past line 63");
}

void Instrument(Reader& r, std::istringstream& words) {
    // Qualified because the plain name means this function here.
    song::Instrument i;
    int number = 0;
    std::string name;
    words >> number >> name;
    for (uint8_t& b : i.registers) {
        std::string hex;
        if (!(words >> hex)) throw std::runtime_error("instrument needs 11 bytes");
        b = static_cast<uint8_t>(std::stoul(hex, nullptr, 16));
    }
    i.number = static_cast<uint8_t>(number);
    if (std::string option; words >> option) {
        if (option != "breathes") throw std::runtime_error("an instrument ends with its bytes or 'breathes'");
        // Kept by number, since ChannelLine has already turned the name into one when it asks.
        r.breathes[i.number] = true;
    }
    r.instruments[name] = i.number;
    r.song.instruments.push_back(i);
}

// Effect and parameter may be left out and are then 0. The instrument is resolved now, so it must
// be defined above.
void Kit(Reader& r, std::istringstream& words) {
    std::string token, instrument, note;
    int effect = 0, parameter = 0;
    words >> token >> instrument >> note >> effect >> parameter;
    if (!r.instruments.count(instrument) || Semitone(note) < 0) throw std::runtime_error("bad kit " + token);
    r.kit[token] = {r.instruments.at(instrument), Semitone(note), static_cast<uint8_t>(effect),
                    static_cast<uint8_t>(parameter)};
}

void Order(Reader& r, std::istringstream& words) {
    for (std::string name; words >> name;) {
        if (name == "loop") {
            int position = 0;
            words >> position;
            // A jump is an order entry with the top bit set: "loop 2" gives 0x82. Pattern numbers
            // stay below 32 and cannot be mistaken for one.
            r.song.order.push_back(static_cast<uint8_t>(0x80 | position));
        } else if (!r.patternNumbers.count(name)) {
            throw std::runtime_error("no pattern " + name);
        } else {
            r.song.order.push_back(r.patternNumbers.at(name));
        }
    }
}

void Line(Reader& r, const std::string& line) {
    std::string text = StripComment(line);
    auto colon = text.find(':');
    std::istringstream words(text.substr(0, colon));
    std::string word;
    // Blank lines and lines with only a comment end here.
    if (!(words >> word)) return;
    std::string rest = colon == std::string::npos ? "" : text.substr(colon + 1);
    // Taken from the raw line, so a # or a colon in the title is kept. The 6 skips the word and
    // the one character after it.
    if (word == "title") r.song.description = line.substr(line.find("title") + 6);
    else if (word == "speed") {
        int s = 0;
        words >> s;
        r.song.speed = static_cast<uint8_t>(s);
    } else if (word == "rate") {
        words >> word;
        r.song.standardRate = word == "standard";
    } else if (word == "instrument") Instrument(r, words);
    else if (word == "kit") Kit(r, words);
    else if (word == "phrase") {
        words >> word;
        // Stored as written; Expand works on it when a channel line uses it.
        r.phrases[word] = rest;
    } else if (word == "pattern") {
        words >> word;
        if (r.song.patterns.size() >= 32) throw std::runtime_error("more than 32 patterns");
        // The size before the new pattern is added is its number, so the first is 0. The channel
        // lines that follow fill this pattern until the next one begins.
        r.pattern = static_cast<int>(r.song.patterns.size());
        r.patternNumbers[word] = static_cast<uint8_t>(r.pattern);
        r.song.patterns.emplace_back();
    } else if (word == "order") Order(r, words);
    else if (colon != std::string::npos) ChannelLine(r, text.substr(0, colon), rest);
    else throw std::runtime_error("unknown line " + word);
}

} // namespace

Song ParseNotation(std::istream& in) {
    Reader r;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        try {
            Line(r, line);
        } catch (const std::exception& e) {
            throw std::runtime_error("line " + std::to_string(number) + ": " + e.what());
        }
    }
    // Checked after the last line, so this message carries no line number.
    if (r.song.order.empty()) throw std::runtime_error("no order");
    return r.song;
}

} // namespace song
