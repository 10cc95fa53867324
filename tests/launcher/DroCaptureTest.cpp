/*
 * Records timed register writes, then decodes the finished file independently and compares the
 * writes that come back.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "launcher/DroCapture.h"
#include "platform/Machine.h"

namespace {

using TimedWrite = std::tuple<int64_t, uint8_t, uint8_t>; // ms, register, value

struct Decoded {
    uint32_t pairs = 0, lengthMs = 0;
    std::vector<TimedWrite> writes;
};

// Plays the file back as a player would: delays move the clock, codes name registers.
Decoded Decode(const std::vector<uint8_t>& b) {
    // Words are stored low byte first; the two 32-bit header fields are put together from two
    // words each.
    const auto word = [&](size_t at) { return static_cast<uint32_t>(b.at(at) | (b.at(at + 1) << 8)); };
    EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "DBRAWOPL");
    EXPECT_EQ(word(8), 2u);
    EXPECT_EQ(word(10), 0u);
    EXPECT_EQ(b.at(20), 0) << "OPL2";
    EXPECT_EQ(b.at(21), 0) << "interleaved";
    EXPECT_EQ(b.at(22), 0) << "uncompressed";
    Decoded d{word(12) | (word(14) << 16), word(16) | (word(18) << 16), {}};
    const uint8_t shortDelay = b.at(23), longDelay = b.at(24), mapLength = b.at(25);
    const size_t data = 26u + mapLength;
    EXPECT_EQ(b.size(), data + 2 * d.pairs);
    int64_t ms = 0;
    for (size_t at = data; at + 1 < b.size(); at += 2) {
        // A delay byte stands for one more than its value: a short delay covers 1 to 256 ms, a
        // long one 256 to 65,536 ms in steps of 256. The 69,743 ms from 257 to 70,000 therefore
        // need more than one pair.
        if (b[at] == shortDelay) ms += b[at + 1] + 1;
        else if (b[at] == longDelay) ms += (b[at + 1] + 1) * 256;
        else d.writes.emplace_back(ms, b.at(26 + b[at]), b[at + 1]);
    }
    // Delays must also cover the silence after the last write, here from 70,001 to 71,000 ms.
    EXPECT_EQ(ms, d.lengthMs);
    return d;
}

TEST(DroCaptureTest, WritesComeBackWithTheirMillisecondsAndOnlyTheSoundRegisters) {
    DroCapture = DroCaptureState{};
    const std::vector<TimedWrite> sent = {
        {0, 0x20, 1},      {0, 0x04, 0x80}, {0, 0x26, 7},   {0, 0x20, 2},      {1, 0xA0, 3},      {1, 0xA9, 3},
        {256, 0xB0, 0x31}, {257, 0xF5, 2},  {512, 0xF6, 1}, {70'000, 0xBD, 0}, {70'000, 0x02, 9}, {70'001, 0x01, 0x20},
    };
    // The extra 0.4 ms must vanish, since times come back as whole milliseconds.
    for (const auto& [ms, reg, value] : sent) AddDroWrite(ms * NsPerMs + 400'000, reg, value);
    const Decoded d = Decode(FinishDro(71 * NsPerSecond));
    EXPECT_EQ(d.lengthMs, 71'000u);
    const std::vector<TimedWrite> kept = {{0, 0x20, 1},   {0, 0x20, 2},      {1, 0xA0, 3},        {256, 0xB0, 0x31},
                                          {257, 0xF5, 2}, {70'000, 0xBD, 0}, {70'001, 0x01, 0x20}};
    EXPECT_EQ(d.writes, kept);
}

} // namespace
