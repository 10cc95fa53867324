// The sample file writer's bytes, the ADPCM packing and the recipe compiler.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "tools/sounds/Adpcm.h"
#include "tools/sounds/Analysis.h"
#include "tools/sounds/Play.h"
#include "tools/sounds/Recipe.h"
#include "tools/sounds/Voc.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Finishing the stream adds the header and the end block. Dropping the header leaves the blocks
// followed by the single 0 that ends them, so expected bytes must include that 0.
Bytes Blocks(voc::Stream& s) {
    Bytes file = s.Finish();
    return Bytes(file.begin() + voc::HeaderBytes, file.end());
}

// An empty stream is the smallest file: 26 bytes of header and the one-byte end block. All header
// words are stored low byte first.
TEST(SoundWriter, HeaderNamesTheFormatAndItsVersion) {
    for (bool format : {false, true}) {
        Bytes file = voc::Stream(format).Finish();
        ASSERT_EQ(file.size(), 27u);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 20), std::string("Creative Voice File\x1A"));
        uint16_t version = format ? 0x0114 : 0x010A;
        EXPECT_EQ(file[20] | (file[21] << 8), 26);
        EXPECT_EQ(file[22] | (file[23] << 8), version);
        // The check word is the complement of the version plus 0x1234, cut to 16 bits: 0x010A
        // gives 0x1129 and 0x0114 gives 0x111F.
        EXPECT_EQ((file[24] | (file[25] << 8)), (~version + 0x1234) & 0xFFFF);
        EXPECT_EQ(file[26], 0); // the end block
    }
}

// A block is its type, a three-byte length counting only what follows it, then the payload. Three
// samples give length 5 in a plain sound, which has two bytes of its own, and 15 in the format
// block, which has twelve. Silence and repeats store one less than asked: 1000 becomes 0x03E7 and
// three passes become 2, while 0 passes is stored as 0xFFFF, endless.
TEST(SoundWriter, EachBlockHasItsLayout) {
    const Bytes data = {0x80, 0x90, 0x70};
    struct Case {
        const char* name;
        std::function<void(voc::Stream&)> write;
        Bytes expected;
    };
    const std::vector<Case> cases = {
        {"sound", [&](voc::Stream& s) { s.Sound(166, 0, data); }, {1, 5, 0, 0, 166, 0, 0x80, 0x90, 0x70}},
        {"continuation", [&](voc::Stream& s) { s.Continuation(data); }, {2, 3, 0, 0, 0x80, 0x90, 0x70}},
        {"silence of 1000", [](voc::Stream& s) { s.Silence(1000, 166); }, {3, 3, 0, 0, 0xE7, 0x03, 166}},
        {"marker", [](voc::Stream& s) { s.Marker(0x0102); }, {4, 2, 0, 0, 2, 1}},
        {"text", [](voc::Stream& s) { s.Text("Hi"); }, {5, 3, 0, 0, 'H', 'i', 0}},
        {"three passes", [](voc::Stream& s) { s.RepeatStart(3); }, {6, 2, 0, 0, 2, 0}},
        {"endless", [](voc::Stream& s) { s.RepeatStart(0); }, {6, 2, 0, 0, 0xFF, 0xFF}},
        {"repeat end", [](voc::Stream& s) { s.RepeatEnd(); }, {7, 0, 0, 0}},
        {"format",
         [&](voc::Stream& s) { s.SoundWithFormat(22050, 0, data); },
         {9, 15, 0, 0, 0x22, 0x56, 0, 0, 8, 1, 0, 0, 0, 0, 0, 0, 0x80, 0x90, 0x70}},
    };
    for (const Case& c : cases) {
        // A fresh stream for each case, so the block under test is the only one before the end
        // byte.
        voc::Stream s(false);
        c.write(s);
        Bytes expected = c.expected;
        expected.push_back(0);
        EXPECT_EQ(Blocks(s), expected) << c.name;
    }
}

TEST(SoundWriter, LengthIsTwentyFourBitsAndOutOfRangeValuesAreRefused) {
    voc::Stream s(false);
    // 0x12345 samples and the two bytes before them make 0x12347, which needs the third length
    // byte.
    s.Sound(166, 0, Bytes(0x12345, 0x80));
    Bytes b = Blocks(s);
    EXPECT_EQ(b[1], 0x47);
    EXPECT_EQ(b[2], 0x23);
    EXPECT_EQ(b[3], 0x01);
    voc::Stream bad(false);
    EXPECT_THROW(bad.Silence(0, 166), std::runtime_error);
    // 65536 is the longest silence, as one less still fits 16 bits.
    EXPECT_THROW(bad.Silence(65537, 166), std::runtime_error);
    EXPECT_THROW(bad.Sound(166, 0, {}), std::runtime_error);
    // One less than 0x10000 passes would be 0xFFFF, the mark for endless.
    EXPECT_THROW(bad.RepeatStart(0x10000), std::runtime_error);
}

TEST(SoundWriter, TimeConstantsAreTheGamesOwn) {
    // Both agree with 256 less the whole part of 1,000,000 / rate: 45 for 22050 and 90 for 11025.
    // The way back gives 1,000,000 / 90, so a rate is not returned exactly.
    EXPECT_EQ(voc::TimeConstantForRate(22050), 211);
    EXPECT_EQ(voc::TimeConstantForRate(11025), 166);
    EXPECT_NEAR(voc::RateForTimeConstant(166), 11111.1, 0.1);
}

// The calls share one state, so their order matters. Bit 3 of a nibble is the sign and the low
// three bits the magnitude, shifted by the scale left by the nibble before: 128 + 5 = 133, then
// 133 + 14 = 147, then 147 - 12 = 135.
TEST(Adpcm, StepGrowsOnLargeAndShrinksOnZeroMagnitudes) {
    adpcm::State s;
    EXPECT_EQ(adpcm::DecodeNibble(0x5, s), 133); // +5, scale 1
    EXPECT_EQ(adpcm::DecodeNibble(0x7, s), 147); // +7 << 1, scale 2
    EXPECT_EQ(adpcm::DecodeNibble(0xB, s), 135); // -3 << 2, scale stays
    EXPECT_EQ(adpcm::DecodeNibble(0x0, s), 135); // scale 1
    EXPECT_EQ(s.scale, 1);
    s = {250, 3};
    EXPECT_EQ(adpcm::DecodeNibble(0x7, s), 255); // kept in range
    EXPECT_EQ(s.scale, 3);
}

TEST(Adpcm, PackedSineComesBackCloseAndEndsInTheResetState) {
    Bytes samples;
    for (int i = 0; i < 2001; ++i) samples.push_back(static_cast<uint8_t>(128 + std::lround(90 * std::sin(i * 0.05))));
    Bytes packed = adpcm::Encode4(samples);
    adpcm::State state;
    Bytes decoded = adpcm::Decode4(packed, state);
    EXPECT_EQ(state, adpcm::State{});
    // The sine stops near 82, away from the resting 128, so the packed data runs on past the input
    // to bring the decoder back. Only the input's own length is compared below.
    ASSERT_GE(decoded.size(), samples.size());
    int worst = 0;
    for (size_t i = 0; i < samples.size(); ++i) worst = std::max(worst, std::abs(decoded[i] - samples[i]));
    EXPECT_LE(worst, 8);
}

TEST(Synth, SweepsAndNoteNames) {
    EXPECT_DOUBLE_EQ((Sweep{{100, 400}}.At(0.5)), 200); // pitches move evenly in octaves
    EXPECT_DOUBLE_EQ((Sweep{{0, 1}}.At(0.25)), 0.25);   // through 0: in a straight line
    // Three points make two equal spans, so 0.75 is halfway from 2 to 4 in octaves. The extra
    // brackets keep the commas in the braces from splitting the macro's arguments.
    EXPECT_DOUBLE_EQ((Sweep{{1, 2, 4}}.At(0.75)), std::sqrt(8.0));
    EXPECT_DOUBLE_EQ((Sweep{{5}}.At(0.9)), 5);
    EXPECT_DOUBLE_EQ(NoteHz("A4"), 440);
    EXPECT_NEAR(NoteHz("C5"), 523.25, 0.01);
    EXPECT_NEAR(NoteHz("F#3"), 185.0, 0.01);
    EXPECT_NEAR(NoteHz("Bb2"), 116.54, 0.01);
    EXPECT_EQ(NoteHz("-"), 0);
    EXPECT_THROW(NoteHz("H4"), std::runtime_error);
}

const char* TestRecipe = R"(# two parts
rate 11025
loudness -12
part beep 0.1
  sine freq 440>880 attack 0.005 decay 0.05
part hiss 0.2
  noise bandpass 1000>2000 q 2 gain 0.5 seed 9
blocks
  text hello
  marker 7
  repeat 2
  sound beep
  silence 0.01
  endrepeat
  sound hiss adpcm split 500
  format beep
)";

TEST(Recipe, BlocksComeOutAsListedAndEverySoundStartsAndEndsAtRest) {
    std::istringstream in(TestRecipe);
    CompiledSound sound = CompileRecipe(ParseRecipe(in));
    PlayedSound played = PlayBlocks(std::span<const uint8_t>(sound.file).subspan(voc::HeaderBytes));
    EXPECT_EQ(played.textBlocks, 1);
    EXPECT_EQ(played.markerBlocks, 1);
    // Blocks inside the repeat count once for each pass, giving two beeps and two silences, but
    // the repeat itself counts once.
    EXPECT_EQ(played.repeatBlocks, 1);
    EXPECT_EQ(played.soundBlocks, 3); // beep twice, then the hiss
    EXPECT_EQ(played.silenceBlocks, 2);
    EXPECT_EQ(played.adpcmBlocks, 3); // the hiss: 1100 bytes as 500 + 500 + 100
    // A split sound is one sound block and two continuations, and all three count as ADPCM.
    EXPECT_EQ(played.continuationBlocks, 2);
    EXPECT_EQ(played.formatBlocks, 1);
    // The recipe's 11025 is heard at the rate its time constant 166 really gives.
    EXPECT_NEAR(played.rateHz, 11111.1, 0.1);
    // Each piece is a half-open range, so its last sample is at end - 1.
    for (auto [first, end] : played.pieces) {
        EXPECT_NEAR(played.samples[first], 128, 2);
        EXPECT_NEAR(played.samples[end - 1], 128, 2);
    }
    LevelFigures f = MeasureLevels(FromUnsigned8(played.samples), played.rateHz);
    EXPECT_EQ(f.clippedSamples, 0u);
    EXPECT_NEAR(f.loudestWindowDb, -12, 1.5);
}

TEST(Recipe, MistakesNameTheirLine) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"part a 0.1\n  sine pitch 3\n", "line 2: unknown layer key pitch"},
        {"  sine freq 3\n", "line 1: layer outside a part"},
        {"part a 0.1\n sine\nblocks\n  play a\n", "line 4: unknown block play"},
    };
    for (auto [text, message] : cases) {
        std::istringstream in(text);
        try {
            ParseRecipe(in);
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) { EXPECT_EQ(std::string(e.what()), message); }
    }
    // The recipe's lines are well formed, but b names no part. The check accepts the error from
    // either parsing or compiling.
    std::istringstream missing("part a 0.1\n sine\nblocks\n sound b\n");
    EXPECT_THROW(CompileRecipe(ParseRecipe(missing)), std::runtime_error);
}

} // namespace
