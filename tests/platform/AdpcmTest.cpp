/*
 * Checks DecodeAdpcm in three ways: against sequences worked out by hand, for the state it carries
 * between calls, and against ffmpeg on the same data. For the last, Encode searches for bytes that
 * follow a test signal, which are wrapped as a VOC file for ffmpeg and also decoded here.
 * Correlation then compares the two results with each other and with the signal.
 */
#include "platform/Adpcm.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "Fixture.h"

namespace {

// The first byte is the reference and comes out unchanged as the first level, so three more Bits4
// bytes give 1 + 6 levels.
struct DecodeCase {
    AdpcmPacking packing;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> levels;
};

// Worked by hand: each code moves the level by magnitude << (step + shift); the step grows
// after magnitude 5..7 (4-bit) or the largest magnitude, shrinks after 0, and stays in 0..3.
TEST(AdpcmTest, DecodesEachPackingFromTheReferenceByte) {
    // After clamping, the next code counts from the limit and not from the unclamped sum: 0xFC + 7
    // stops at 0xFF, and later 0xFF - 28 = 0xE3, then - 56 = 0xAB.
    const DecodeCase cases[] = {
        // 7,7: +7 (step 1), +14 (step 2); 7,0: +28 (step 3), +0 (step 2); 8+3: -0 (step 1), +6
        {AdpcmPacking::Bits4, {0x40, 0x77, 0x70, 0x83}, {0x40, 0x47, 0x55, 0x71, 0x71, 0x71, 0x77}},
        // 3,3,1 (011 011 01): +3 (1), +6 (2), +4 (3); 1,0,0 (001 000 00): +8, +0 (2), +0 (1)
        {AdpcmPacking::Bits26, {0x80, 0x6D, 0x20}, {0x80, 0x83, 0x89, 0x8D, 0x95, 0x95, 0x95}},
        // 1,1,3,0 (01 01 11 00): +4 (1), +8 (2), -16 (3), +0 (2)
        {AdpcmPacking::Bits2, {0x80, 0x5C}, {0x80, 0x84, 0x8C, 0x7C, 0x7C}},
        // clamped at the top and at the bottom
        {AdpcmPacking::Bits4, {0xFC, 0x77, 0xFF}, {0xFC, 0xFF, 0xFF, 0xE3, 0xAB}},
        {AdpcmPacking::Bits2, {0x03, 0xFF}, {0x03, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const DecodeCase& c : cases) {
        // Starts with a wrong level and step on purpose: a reference byte must replace the level
        // and set the step back to 0.
        AdpcmState state{0x12, 3};
        EXPECT_EQ(DecodeAdpcm(c.packing, true, c.bytes, state), c.levels) << static_cast<int>(c.packing);
    }
}

TEST(AdpcmTest, WithoutReferenceLevelAndStepCarryOver) {
    AdpcmState state;
    // A new state is level 0x80, step 0: +7 gives 0x87 and +14 gives 0x95, leaving step 2. The
    // next call goes on from there, so code 1 adds 1 << 2 = 4, and code 0 lowers the step to 1.
    EXPECT_EQ(DecodeAdpcm(AdpcmPacking::Bits4, false, {0x77}, state), (std::vector<uint8_t>{0x87, 0x95}));
    EXPECT_EQ(state, (AdpcmState{0x95, 2}));
    EXPECT_EQ(DecodeAdpcm(AdpcmPacking::Bits4, false, {0x10}, state), (std::vector<uint8_t>{0x99, 0x99}));
    EXPECT_EQ(state, (AdpcmState{0x99, 1}));
}

// Greedy encoder: per byte, the byte whose decoded samples come closest to the target.
std::vector<uint8_t> Encode(AdpcmPacking packing, const std::vector<int>& target) {
    const size_t perByte = static_cast<size_t>(AdpcmCodesPerByte(packing));
    std::vector<uint8_t> bytes{static_cast<uint8_t>(target[0])};
    AdpcmState state{bytes[0], 0};
    // A last group too short for a whole byte is left out. The 601 targets lose nothing, as 600
    // divides by 2, 3 and 4.
    for (size_t i = 1; i + perByte <= target.size(); i += perByte) {
        long best = -1;
        uint8_t bestByte = 0;
        for (int b = 0; b < 256; ++b) {
            // Each candidate works on a copy, since decoding changes the state. The real state
            // moves on only with the chosen byte, after the search.
            AdpcmState trial = state;
            const auto levels = DecodeAdpcm(packing, false, {static_cast<uint8_t>(b)}, trial);
            long error = 0;
            for (size_t k = 0; k < perByte; ++k) error += std::labs(levels[k] - target[i + k]);
            // A negative best means nothing has been tried yet. On a tie the lower byte stays.
            if (best < 0 || error < best) best = error, bestByte = static_cast<uint8_t>(b);
        }
        DecodeAdpcm(packing, false, {bestByte}, state);
        bytes.push_back(bestByte);
    }
    return bytes;
}

// The means are not removed, so callers must pass signals centred on zero. Scale cancels out,
// which lets 8-bit levels be compared with 16-bit samples. Both vectors need the same length.
double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) ab += a[i] * b[i], aa += a[i] * a[i], bb += b[i] * b[i];
    return ab / std::sqrt(aa * bb);
}

// The packings' decoding against an independent decoder of the same files.
TEST(AdpcmTest, ShapeMatchesAPeerDecoder) {
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    // The process id keeps test runs at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("pibbets-adpcm-peer-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<int> target;
    for (int i = 0; i < 601; ++i)
        target.push_back(128 + static_cast<int>(std::lround(70 * std::sin(i / 9.0) + 25 * std::sin(i / 2.3))));
    const std::pair<AdpcmPacking, uint8_t> packings[] = {
        {AdpcmPacking::Bits4, 1}, {AdpcmPacking::Bits26, 2}, {AdpcmPacking::Bits2, 3}};
    for (const auto& [packing, packByte] : packings) {
        const std::vector<uint8_t> data = Encode(packing, target);
        std::vector<uint8_t> voc{'C', 'r', 'e', 'a', 't', 'i', 'v',  'e', ' ', 'V',  'o',  'i',  'c',
                                 'e', ' ', 'F', 'i', 'l', 'e', 0x1A, 26,  0,   0x0A, 0x01, 0x29, 0x11};
        // The block length also counts the rate and packing bytes that stand before the data.
        const size_t length = data.size() + 2;
        voc.insert(voc.end(), {1, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), 0, 166, packByte});
        voc.insert(voc.end(), data.begin(), data.end());
        voc.push_back(0);
        WriteBytes(dir / "t.voc", voc);
        const std::string command = "ffmpeg -v error -y -i " + (dir / "t.voc").string() +
                                    " -f s16le -acodec pcm_s16le " + (dir / "t.raw").string();
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::vector<uint8_t> raw = ReadBytes(dir / "t.raw");
        AdpcmState state;
        const std::vector<uint8_t> ours = DecodeAdpcm(packing, true, data, state);
        // Must hold before the loop below, which reads two bytes of raw for every level of ours.
        ASSERT_EQ(raw.size() / 2, ours.size()) << "pack " << int{packByte};
        std::vector<double> a, b;
        for (size_t i = 0; i < ours.size(); ++i) {
            a.push_back(ours[i] - 128.0);
            b.push_back(static_cast<int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8)));
        }
        EXPECT_GT(Correlation(a, b), 0.999) << "pack " << int{packByte};
        std::vector<double> t(target.begin(), target.begin() + static_cast<long>(ours.size()));
        for (double& v : t) v -= 128.0;
        // Looser than the limit above, because encoding loses detail, while the two decoders read
        // identical bytes.
        EXPECT_GT(Correlation(a, t), 0.9) << "pack " << int{packByte}; // and it is the signal meant
    }
    std::filesystem::remove_all(dir);
}

} // namespace
