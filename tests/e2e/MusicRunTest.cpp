/*
 * Checks the music from the outside: a small generated module is played by the game and by the
 * music tool, and their captures, traces and sound files are examined. The game's register capture
 * is also replayed through a separate player, adplay, where it is installed, so that the capture
 * is judged by something other than the game's own synthesis. Loudness and length are compared
 * within wide bounds, register traces exactly.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e/Program.h"
#include "e2e/Wav.h"
#include "music/MusicFixture.h"

namespace {

// A bell on channel 0 and a bass on channel 1, a note every four lines.
TestModule Tune() {
    // The trace test depends on these bytes: the third and fourth, 10 and 00, appear there as
    // 43=10 and 40=00.
    const InstrumentRecord bell{0x01, 0x01, 0x10, 0x00, 0xF2, 0xF2, 0x54, 0x54, 0x00, 0x00, 0x00};
    TestModule m{.flags = 0x03, .instruments = {{1, bell}}};
    std::vector<TestLine> lines;
    for (uint8_t line = 0; line < 64; line += 4) {
        // 64 lines in steps of 4 give steps 0 to 15. The remainders keep the low digit within 1 to
        // 12 and 1 to 7: step 13 on channel 0 gives 0x41 + 1 = 0x42.
        const auto step = static_cast<uint8_t>(line / 4);
        lines.push_back(TestLine{line,
                                 {TestEntry{0, static_cast<uint8_t>(0x41 + step % 12), 0x10},
                                  TestEntry{1, static_cast<uint8_t>(0x31 + step % 7), 0x10}}});
    }
    m.patterns.push_back(lines);
    return m;
}

bool HavePeerPlayer() { return std::system("command -v adplay >/dev/null 2>&1") == 0; }

class MusicRunTest : public MachineTest {};

// Whether the capture keys a channel on: a write of the 0xB0 group with bit 5 set.
bool KeysANoteOn(const std::vector<uint8_t>& dro) {
    // The header is 26 bytes and its last one is the length of the register table that follows, so
    // a table of 100 puts the data at 126. The check keeps the table lookups below inside the
    // file.
    if (dro.size() < 26 || dro.size() < 26u + dro[25]) return false;
    const size_t data = 26u + dro[25];
    for (size_t at = data; at + 1 < dro.size(); at += 2) {
        const uint8_t code = dro[at];
        // Two codes stand for waits, and the byte after them is a length, which could have bit 5
        // set by chance. Codes past the table name no register in it.
        if (code == dro[23] || code == dro[24] || code >= dro[25]) continue;
        if ((dro[26 + code] & 0xF0) == 0xB0 && (dro[at + 1] & 0x20)) return true;
    }
    return false;
}

// The game's own path: "Music1.mus" is started after loading, and both captures hold it.
TEST_F(MusicRunTest, AHeadlessRunCapturesTheGamesMusicAsDroAndWav) {
    WriteBytes(folder / "data" / "Music1.mus", Tune().Bytes());
    const auto events = folder / "ev.jsonl", dro = folder / "music.dro", wav = folder / "music.wav";
    const ProgramRun run = RunPibbets({"--headless", "--run-for", "5", "--data", (folder / "data").string(),
                                       "--save-dir", (folder / "save").string(), "--events", events.string(),
                                       "--capture-opl", dro.string(), "--capture-audio", wav.string(),
                                       "PurpleKettle"}); // test mode: the music starts before the intro would end
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> music = EventsOf(ReadLines(events), "music");
    ASSERT_FALSE(music.empty());
    EXPECT_NE(music[0].find("\"module\":\"Music1.mus\",\"status\":0}"), std::string::npos) << music[0];

    EXPECT_TRUE(KeysANoteOn(ReadBytes(dro)));
    const WavSound ours = ReadWav(wav);
    EXPECT_GT(ours.Seconds(), 0.5);
    EXPECT_GT(ours.Rms(), 200) << "not silent";
    EXPECT_GT(ours.Peak(), 1000);
    EXPECT_LT(ours.Peak(), 30'000) << "not clipping";

    // The checks above have already run, so a missing player skips only the comparison.
    if (!HavePeerPlayer()) GTEST_SKIP() << "adplay is not installed";
    const auto theirs = folder / "adplay.wav";
    const ProgramRun peer = RunProgramFile(
        "adplay", {"-O", "disk", "-d", theirs.string(), "-o", "-q", "--16bit", "--mono", "-f", "48000", dro.string()});
    ASSERT_EQ(peer.exitCode, 0) << peer.err;
    const WavSound played = ReadWav(theirs);
    // The peer's own timing shortens long waits a little.
    EXPECT_NEAR(played.Seconds(), ours.Seconds(), 0.1 * ours.Seconds());
    // A factor of four either way allows for a different synthesiser and volume but still catches
    // silence.
    EXPECT_GT(played.Rms(), ours.Rms() / 4) << "the peer hears the same music";
    EXPECT_LT(played.Rms(), ours.Rms() * 4);
}

TEST_F(MusicRunTest, TheToolTracesTicksAndRendersAWav) {
    const auto module = folder / "data" / "Tune.mus";
    WriteBytes(module, Tune().Bytes());
    const ProgramRun trace = RunProgramFile(PIBBETS_MUSIC_TOOL, {"trace", module.string(), "--ticks", "4"});
    ASSERT_EQ(trace.exitCode, 0) << trace.err;
    // rfind from position 0 succeeds only if the output begins with this text.
    EXPECT_EQ(trace.out.rfind("1 b0=00 20=01 23=01 40=00 43=10 ", 0), 0u) << trace.out;
    // b0=31 is key-on (20) plus octave 4 (10) plus the top bits (1) of the frequency number 16b,
    // whose low byte is in a0.
    EXPECT_NE(trace.out.find(" a0=6b b0=31 b1=00 "), std::string::npos) << "note 1 in octave 4, then channel 1";
    EXPECT_NE(trace.out.find("\n2\n3\n4\n"), std::string::npos) << "ticks without writes have their line too";

    const auto wav = folder / "tune.wav";
    const ProgramRun render =
        RunProgramFile(PIBBETS_MUSIC_TOOL, {"render", module.string(), wav.string(), "--seconds", "2"});
    ASSERT_EQ(render.exitCode, 0) << render.err;
    const WavSound sound = ReadWav(wav);
    EXPECT_NEAR(sound.Seconds(), 2.0, 0.01);
    EXPECT_GT(sound.Rms(), 300);

    // An unknown command, a tick count that is no number and a missing output path all exit with
    // 64 and the usage text.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"play", module.string()},
                                                std::vector<std::string>{"trace", module.string(), "--ticks", "x"},
                                                std::vector<std::string>{"render", module.string()}}) {
        const ProgramRun refused = RunProgramFile(PIBBETS_MUSIC_TOOL, bad);
        EXPECT_EQ(refused.exitCode, 64);
        EXPECT_NE(refused.err.find("usage: pibbets-music"), std::string::npos);
    }
    // Overwrites the good module with three bytes. The command line itself is right, so the exit
    // code is 1, not 64.
    WriteBytes(module, {'R', 'A', 'D'});
    const ProgramRun broken = RunProgramFile(PIBBETS_MUSIC_TOOL, {"trace", module.string()});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.err.find("not a playable module"), std::string::npos) << broken.err;
}

} // namespace
