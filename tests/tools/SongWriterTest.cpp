// The module writer's bytes and the tracker notation.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/songs/Notation.h"
#include "tools/songs/Song.h"
#include "tools/songs/Tokens.h"

namespace {

using Bytes = std::vector<uint8_t>;

song::Song TinySong() {
    song::Song s;
    s.description = "ab";
    s.speed = 6;
    s.instruments.push_back({1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}});
    s.patterns.resize(3);
    s.patterns[0][0][3] = {1, 4, 1, 12, 32}; // on line 0, channel 3
    s.patterns[0][0][5] = {1, 4, 17, 0, 0};
    s.patterns[0][40][0] = {15, 0, 0, 0, 0}; // a key off on line 40
    s.patterns[2][63][8] = {12, 7, 2, 0, 0};
    s.order = {0, 1, 2, 0x81};
    return s;
}

TEST(SongWriter, ModuleHasTheHeaderInstrumentsOrderAndTable) {
    Bytes m = song::WriteModule(TinySong());
    EXPECT_EQ(std::string(m.begin(), m.begin() + 4), "RAD ");
    EXPECT_EQ(m[16], 0x10);
    EXPECT_EQ(m[17], 0x86); // speed 6, fast rate, a description follows
    EXPECT_EQ(Bytes(m.begin() + 18, m.begin() + 21), (Bytes{'a', 'b', 0}));
    EXPECT_EQ(m[21], 1);
    EXPECT_EQ(Bytes(m.begin() + 22, m.begin() + 33), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(m[33], 0); // end of the instruments
    EXPECT_EQ(Bytes(m.begin() + 34, m.begin() + 39), (Bytes{4, 0, 1, 2, 0x81}));
    size_t table = 39;
    size_t pattern0 = m[table] | (m[table + 1] << 8);
    EXPECT_EQ(pattern0, table + 64);           // 32 entries
    EXPECT_EQ(m[table + 2] | m[table + 3], 0); // pattern 1 has no line records
    size_t pattern2 = m[table + 4] | (m[table + 5] << 8);
    // Line 0: channel 3 with its level effect, channel 5 with instrument 17 (bit 4 in the note
    // byte) as the line's last entry; line 40, the pattern's last record: a key off.
    EXPECT_EQ(Bytes(m.begin() + pattern0, m.begin() + pattern2),
              (Bytes{0x00, 0x03, 0x41, 0x1C, 0x20, 0x85, 0xC1, 0x10, 0xA8, 0x80, 0x0F, 0x00}));
    EXPECT_EQ(Bytes(m.begin() + pattern2, m.end()), (Bytes{0xBF, 0x88, 0x7C, 0x20}));
}

TEST(SongWriter, RefusesWhatTheModuleCannotHold) {
    // Each case starts from a fresh TinySong and adds one fault: a speed too big for its five
    // bits, an empty order, an octave too big for its three bits.
    song::Song s = TinySong();
    s.speed = 32;
    EXPECT_THROW(song::WriteModule(s), std::runtime_error);
    s = TinySong();
    s.order.clear();
    EXPECT_THROW(song::WriteModule(s), std::runtime_error);
    s = TinySong();
    s.patterns[0][1][0].octave = 8;
    EXPECT_THROW(song::WriteModule(s), std::runtime_error);
}

TEST(Notation, NoteNamesAndChordVoicings) {
    // Notes in a cell run from 1 for C# to 12 for C, so a C closes the octave below its name: C5
    // becomes note 12 of octave 4. C0 would need octave -1 and is refused.
    EXPECT_EQ(song::NoteCell(song::Semitone("C5")), (song::Cell{12, 4}));
    EXPECT_EQ(song::NoteCell(song::Semitone("C#4")), (song::Cell{1, 4}));
    EXPECT_EQ(song::NoteCell(song::Semitone("Bb3")), (song::Cell{10, 3}));
    EXPECT_EQ(song::Semitone("H2"), -1);
    EXPECT_EQ(song::Semitone("C"), -1);
    EXPECT_THROW(song::NoteCell(song::Semitone("C0")), std::runtime_error);
    // Close voicings between G below and F# of the octave.
    EXPECT_EQ(song::ChordTones("C", 4), (std::vector<int>{43, 48, 52}));
    EXPECT_EQ(song::ChordTones("Am", 4), (std::vector<int>{45, 48, 52}));
    EXPECT_EQ(song::ChordTones("G7", 4), (std::vector<int>{43, 47, 53}));
    EXPECT_THROW(song::ChordTones("Cx", 4), std::runtime_error);
}

TEST(Notation, RepeatsAndPhrasesExpand) {
    song::Phrases phrases = {{"two", "A/1 B/1"}, {"loop", "$loop"}};
    EXPECT_EQ(song::Expand("( $two C/2 )*2 D/1", phrases),
              (std::vector<std::string>{"A/1", "B/1", "C/2", "A/1", "B/1", "C/2", "D/1"}));
    EXPECT_THROW(song::Expand("$loop", phrases), std::runtime_error);
    EXPECT_THROW(song::Expand("( A/1", phrases), std::runtime_error);
    EXPECT_THROW(song::Expand("A/1 )*2", phrases), std::runtime_error);
}

TEST(Notation, ChannelLinesFillTheirPatterns) {
    std::istringstream in(R"(title Test song
speed 3
rate standard
instrument 2 lead 01 02 03 04 05 06 07 08 09 0A 0B
instrument 5 kick 00 00 00 00 00 00 00 00 00 00 00
kit k kick C3 2 48
pattern A
  0 lead: E5/2 ~/2 -/4 F#5/4!40  # a comment
  1-3 lead chords 4: Am/8
  8 -: ( k/4 )*16
order A A loop 1
)");
    song::Song s = song::ParseNotation(in);
    EXPECT_EQ(s.description, "Test song");
    EXPECT_EQ(s.speed, 3);
    EXPECT_TRUE(s.standardRate);
    ASSERT_EQ(s.patterns.size(), 1u);
    const song::Pattern& p = s.patterns[0];
    EXPECT_EQ(p[0][0], (song::Cell{4, 5, 2}));
    EXPECT_EQ(p[2][0], song::Cell{});
    EXPECT_EQ(p[4][0], (song::Cell{15}));
    EXPECT_EQ(p[8][0], (song::Cell{6, 5, 2, 12, 40}));
    // The chord's tones 45, 48 and 52 go to channels 1 to 3, lowest first.
    EXPECT_EQ(p[0][1], (song::Cell{9, 3, 2}));
    EXPECT_EQ(p[0][2], (song::Cell{12, 3, 2}));
    EXPECT_EQ(p[0][3], (song::Cell{4, 4, 2}));
    EXPECT_EQ(p[60][8], (song::Cell{12, 2, 5, 2, 48}));
    EXPECT_EQ(s.order, (std::vector<uint8_t>{0, 0, 0x81}));
}

// A breathing instrument lets go of a note on its last line when the next note follows at
// once (held notes counted whole); before a rest, for a one-line note and on other
// instruments nothing changes.
TEST(Notation, ABreathingInstrumentLetsGoBeforeTheNextNote) {
    std::istringstream in(R"(instrument 1 lead 01 02 03 04 05 06 07 08 09 0A 0B breathes
instrument 2 bass 01 02 03 04 05 06 07 08 09 0A 0B
pattern A
  0 lead: C5/4 D5/2 ~/2 E5/2 -/2 F5/1 G5/1 A5/4
  1 bass: C3/4 D3/4
  2-4 lead chords 4: C/8 F/8
order A
)");
    const song::Pattern p = song::ParseNotation(in).patterns.at(0);
    const song::Cell off{song::KeyOffNote};
    EXPECT_EQ(p[3][0], off);
    EXPECT_EQ(p[5][0], song::Cell{}); // inside the held note
    EXPECT_EQ(p[7][0], off);
    EXPECT_EQ(p[8][0], (song::Cell{4, 5, 1}));
    EXPECT_EQ(p[9][0], song::Cell{}); // a rest follows
    EXPECT_EQ(p[10][0], off);
    EXPECT_EQ(p[12][0], (song::Cell{5, 5, 1})); // F5, one line: played to its end
    EXPECT_EQ(p[13][0], (song::Cell{7, 5, 1}));
    EXPECT_EQ(p[17][0], song::Cell{}); // the last note
    EXPECT_EQ(p[3][1], song::Cell{});  // the bass does not breathe
    for (size_t ch = 2; ch <= 4; ++ch) EXPECT_EQ(p[7][ch], off) << ch;
    std::istringstream wrong("instrument 1 lead 01 02 03 04 05 06 07 08 09 0A 0B loud\n");
    EXPECT_THROW(song::ParseNotation(wrong), std::runtime_error);
}

TEST(Notation, MistakesNameTheirLine) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"instrument 1 a 0 0 0 0 0 0 0 0 0 0 0\npattern P\n 0 a: C5/60 D5/8\n", "line 3: channel runs past line 63"},
        {"pattern P\n 0 b: C5/4\n", "line 2: no instrument b"},
        {"order Q\n", "line 1: no pattern Q"},
        {"instrument 1 a 0 0\n", "line 1: instrument needs 11 bytes"},
        {"pattern P\n", "no order"},
    };
    for (auto [text, message] : cases) {
        std::istringstream in(text);
        try {
            song::ParseNotation(in);
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) { EXPECT_EQ(std::string(e.what()), message); }
    }
}

} // namespace
