#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e/Program.h"
#include "e2e/Wav.h"
#include "launcher/DroCapture.h"
#include "music/MusicFixture.h"
#include "platform/OplSynth.h"

namespace {

// A bell on channel 0 and a bass on channel 1, a note every four lines.
TestModule Tune() {
    const InstrumentRecord bell{0x01, 0x01, 0x10, 0x00, 0xF2, 0xF2, 0x54, 0x54, 0x00, 0x00, 0x00};
    TestModule m{.flags = 0x03, .instruments = {{1, bell}}};
    std::vector<TestLine> lines;
    for (uint8_t line = 0; line < 64; line += 4) {
        const auto step = static_cast<uint8_t>(line / 4);
        lines.push_back(TestLine{line,
                                 {TestEntry{0, static_cast<uint8_t>(0x41 + step % 12), 0x10},
                                  TestEntry{1, static_cast<uint8_t>(0x31 + step % 7), 0x10}}});
    }
    m.patterns.push_back(lines);
    return m;
}

bool HavePeerPlayer() {
    return std::system("command -v adplay >/dev/null 2>&1") == 0;
}

class MusicRunTest : public MachineTest {};

// The main program's own calls: the driver started after loading, then "Music1.mus".
TEST_F(MusicRunTest, TheGamesMusicPathFillsTheDroAndTheWav) {
    WriteBytes(folder / "data" / "Music1.mus", Tune().Bytes());
    StartOplCapture();
    InitMusic();
    ASSERT_EQ(PlayMusicFile("Music1.mus", 0, 0), MusicStatus::Playing);
    std::vector<int16_t> samples;
    while (MachineTimeNs() < 4 * NsPerSecond) {
        Delay(10);
        const int64_t upTo = OplSynthesizer::SampleIndexAt(MachineTimeNs());
        const auto first = static_cast<int64_t>(samples.size());
        samples.resize(static_cast<size_t>(upTo));
        OplSynth.Render(first, static_cast<int>(upTo - first), samples.data() + first);
    }
    const WavSound ours{OplRateHz, 1, samples};
    EXPECT_GT(ours.Rms(), 300) << "not silent";
    EXPECT_LT(ours.Peak(), 30'000) << "not clipping";

    const auto dro = folder / "music.dro";
    ASSERT_TRUE(WriteOplCapture(dro.string(), MachineTimeNs()));
    if (!HavePeerPlayer()) GTEST_SKIP() << "adplay is not installed";
    const auto theirs = folder / "adplay.wav";
    const ProgramRun run =
        RunProgramFile("adplay", {"-O", "disk", "-d", theirs.string(), "-o", "-q", "--16bit",
                                  "--mono", "-f", "49716", dro.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const WavSound played = ReadWav(theirs);
    EXPECT_NEAR(played.Seconds(), 4.0, 0.4) << "the peer's own timing shortens long waits a little";
    EXPECT_GT(played.Rms(), ours.Rms() / 4) << "the peer hears the same music";
    EXPECT_LT(played.Rms(), ours.Rms() * 4);
}

TEST_F(MusicRunTest, TheToolTracesTicksAndRendersAWav) {
    const auto module = folder / "data" / "Tune.mus";
    WriteBytes(module, Tune().Bytes());
    const ProgramRun trace =
        RunProgramFile(PIBBETS_MUSIC_TOOL, {"trace", module.string(), "--ticks", "4"});
    ASSERT_EQ(trace.exitCode, 0) << trace.err;
    EXPECT_EQ(trace.out.rfind("1 b0=00 20=01 23=01 40=00 43=10 ", 0), 0u) << trace.out;
    EXPECT_NE(trace.out.find(" a0=6b b0=31 b1=00 "), std::string::npos)
        << "note 1 in octave 4, then channel 1";
    EXPECT_NE(trace.out.find("\n2\n3\n4\n"), std::string::npos)
        << "ticks without writes have their line too";

    const auto wav = folder / "tune.wav";
    const ProgramRun render = RunProgramFile(
        PIBBETS_MUSIC_TOOL, {"render", module.string(), wav.string(), "--seconds", "2"});
    ASSERT_EQ(render.exitCode, 0) << render.err;
    const WavSound sound = ReadWav(wav);
    EXPECT_NEAR(sound.Seconds(), 2.0, 0.01);
    EXPECT_GT(sound.Rms(), 300);

    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"play", module.string()},
          std::vector<std::string>{"trace", module.string(), "--ticks", "x"},
          std::vector<std::string>{"render", module.string()}}) {
        const ProgramRun refused = RunProgramFile(PIBBETS_MUSIC_TOOL, bad);
        EXPECT_EQ(refused.exitCode, 64);
        EXPECT_NE(refused.err.find("usage: pibbets-music"), std::string::npos);
    }
    WriteBytes(module, {'R', 'A', 'D'});
    const ProgramRun broken = RunProgramFile(PIBBETS_MUSIC_TOOL, {"trace", module.string()});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.err.find("not a playable module"), std::string::npos) << broken.err;
}

} // namespace
