/*
 * Plays small modules and checks when lines, patterns and effects take place, judged by the
 * register writes of a tick, the channel pitch and the driver's levels. Most tests call Tick,
 * which runs MusicTick directly and returns the writes of its last tick only; one test lets the
 * machine's timer interrupt drive the music instead. Notes are recognised by the low byte of their
 * F-number in registers 0xA0 and up, such as 385 & 0xFF for note 2.
 */
#include <gtest/gtest.h>

#include "music/MusicFixture.h"

namespace {

using SequencerTest = MusicTest;

TEST_F(SequencerTest, TheFlagsChooseTheRateAndTheSpeed) {
    TestModule m{.patterns = {{TestLine{0, {TestEntry{0, 0x41, 0}}}, TestLine{1, {TestEntry{0, 0x42, 0}}}}}};
    for (const uint8_t flags : {0x46, 0x06}) {
        m.flags = flags;
        ASSERT_EQ(Play(m), MusicStatus::Playing);
        EXPECT_EQ(MusicTimer.FastTimer, flags == 0x06);
        EXPECT_FALSE(WritesTo(Tick(), 0xA0).empty());
        Tick(5);
        EXPECT_EQ(WritesTo(Tick(), 0xA0), std::vector<uint8_t>{385 & 0xFF}) << "line 1 on the 7th tick";
    }
}

TEST_F(SequencerTest, ASixTickPatternAtTheFastRateLasts768Seconds) {
    TestModule m = PatternsByNote({0, 1}, 2);
    m.flags = 0x06;
    ASSERT_EQ(Play(m), MusicStatus::Playing);
    // The fixture had put the saved vector back so that only Tick moved the music. Here the
    // music's own interrupt is needed, because the rate itself is measured.
    SetInterruptVector(8, MusicTimerInterrupt);
    // Static, so that the observer lambda can reach it without a capture. It is set apart from its
    // declaration, as a static initialiser would run only once, and -1 means not seen yet.
    static int64_t secondPatternNs;
    secondPatternNs = -1;
    Opl.writeObserver = [](int64_t timeNs, uint8_t reg, uint8_t value) {
        if (reg == 0xA0 && value == (385 & 0xFF) && secondPatternNs < 0) secondPatternNs = timeNs;
    };
    const int64_t startNs = MachineTimeNs();
    Delay(8'000);
    // The first tick comes within 20 ms of the start, the second pattern 384 ticks later.
    EXPECT_NEAR(static_cast<double>(secondPatternNs - startNs) / NsPerMs, 7'680 + 10, 10);
}

TEST_F(SequencerTest, SpeedZeroHoldsALineFor256Ticks) {
    TestModule m{.flags = 0x00,
                 .patterns = {{TestLine{0, {TestEntry{0, 0x41, 0}}}, TestLine{1, {TestEntry{0, 0x42, 0}}}}}};
    ASSERT_EQ(Play(m), MusicStatus::Playing);
    Tick(256);
    EXPECT_EQ(WritesTo(Tick(), 0xA0), std::vector<uint8_t>{385 & 0xFF});
}

TEST_F(SequencerTest, AfterTheLastRecordAtLine40TheRestIsQuietUntilTheNextPattern) {
    TestModule m = PatternsByNote({0, 1}, 2);
    m.flags = 0x02;
    m.patterns[0].push_back(TestLine{40, {TestEntry{0, 0, 0x01, 10}}}); // slide up on line 40
    ASSERT_EQ(Play(m), MusicStatus::Playing);
    Tick(80);
    const LinearPitch before = ReadChannelPitch(0);
    Tick(2);
    EXPECT_EQ(ReadChannelPitch(0), before + 20) << "two ticks of line 40";
    // The pattern has 128 ticks in all. Only the last of these 46 is returned, so the pitch check
    // below speaks for those in between.
    const RegisterWrites quiet = Tick(128 - 82);
    EXPECT_TRUE(quiet.empty());
    EXPECT_EQ(ReadChannelPitch(0), before + 20) << "the slide ended with its line";
    EXPECT_EQ(WritesTo(Tick(), 0xA0), std::vector<uint8_t>{385 & 0xFF}) << "pattern 1, line 0";
}

TEST_F(SequencerTest, PatternBreakSkipsTheRestOfItsLineAndLastsOneTickLonger) {
    TestModule m = PatternsByNote({0, 1}, 2);
    m.flags = 0x03;
    m.patterns[0].push_back(TestLine{10, {TestEntry{1, 0, 0x0D, 0}, TestEntry{2, 0x43, 0}}});
    m.patterns[1].push_back(TestLine{5, {TestEntry{3, 0x45, 0}}});
    ASSERT_EQ(Play(m), MusicStatus::Playing);
    Tick(30);
    EXPECT_TRUE(WritesTo(Tick(), 0xA2).empty()) << "the entry after the break is not played";
    Tick(2);
    EXPECT_TRUE(Tick().empty()) << "line 10 lasts four ticks";
    EXPECT_EQ(WritesTo(Tick(), 0xA0), std::vector<uint8_t>{385 & 0xFF}) << "line 0 of the next pattern";

    m.patterns[0].back().entries[0].parameter = 64;
    ASSERT_EQ(Play(m), MusicStatus::Playing);
    Tick(30);
    EXPECT_EQ(WritesTo(Tick(), 0xA2), std::vector<uint8_t>{408 & 0xFF}) << "parameter 64 breaks nothing";
}

TEST_F(SequencerTest, ABreakToALaterLineFindsItsRecord) {
    TestModule m = PatternsByNote({0, 1}, 2);
    m.patterns[0].push_back(TestLine{2, {TestEntry{1, 0, 0x0D, 5}}});
    m.patterns[1].push_back(TestLine{3, {TestEntry{3, 0x43, 0}}});
    m.patterns[1].push_back(TestLine{7, {TestEntry{4, 0x45, 0}}});
    ASSERT_EQ(Play(m), MusicStatus::Playing);
    Tick(4); // lines 0, 1, 2 and the break's extra tick
    EXPECT_TRUE(Tick().empty()) << "line 5: line 3 was passed";
    EXPECT_TRUE(Tick().empty());
    EXPECT_EQ(WritesTo(Tick(), 0xA4), std::vector<uint8_t>{458 & 0xFF}) << "line 7";
}

std::vector<uint8_t> PatternNotesOver(MusicTest& test, int patterns) {
    (void)test;
    std::vector<uint8_t> notes;
    for (int p = 0; p < patterns; ++p) {
        for (int line = 0; line < 64; ++line) {
            RecordedWrites.clear();
            CallInterruptHandler(MusicTick);
            if (line == 0) notes.push_back(WritesTo(RecordedWrites, 0xA0).at(0));
        }
    }
    return notes;
}

TEST_F(SequencerTest, JumpMarkersAndTheOrderListsEnd) {
    const uint8_t p0 = 363 & 0xFF, p1 = 385 & 0xFF;
    // 0x81 leads back to entry 1, so pattern 1 repeats and pattern 0 is not heard again. Without a
    // marker the list starts over from entry 0.
    ASSERT_EQ(Play(PatternsByNote({0, 1, 0x81}, 2)), MusicStatus::Playing);
    EXPECT_EQ(PatternNotesOver(*this, 5), (std::vector<uint8_t>{p0, p1, p1, p1, p1}));
    ASSERT_EQ(Play(PatternsByNote({0, 1}, 2)), MusicStatus::Playing);
    EXPECT_EQ(PatternNotesOver(*this, 4), (std::vector<uint8_t>{p0, p1, p0, p1}));
}

TEST_F(SequencerTest, AnEntryWithInstrumentNoteAndLevel) {
    InstrumentRecord seventeen = TestInstrument;
    seventeen[1] = 0x77;
    TestModule m{.instruments = {{1, TestInstrument}, {17, seventeen}},
                 .patterns = {{TestLine{0, {TestEntry{5, 0, 0}, TestEntry{3, 0x41, 0x1C, 0x20}}},
                               TestLine{1, {TestEntry{3, 0xC1, 0x1C, 0x20}}}}}};
    ASSERT_EQ(Play(m), MusicStatus::Playing);
    const InstrumentRecord& r = TestInstrument;
    // The order counts as well as the values. 0x31 is key on 0x20, octave 4 as 0x10 and the
    // F-number's top bits, 363 >> 8 = 1; its low byte is 0x6B.
    const RegisterWrites expected{
        {0xB3, 0x00}, // key off
        {0x28, r[1]},
        {0x2B, r[0]},
        {0x48, r[3]},
        {0x4B, r[2]},
        {0x68, r[5]},
        {0x6B, r[4]},
        {0x88, r[7]},
        {0x8B, r[6]},
        {0xE8, r[10]},
        {0xEB, r[9]},
        {0xC3, r[8]},
        {0x4B, 0x8A},
        {0xA3, 0x6B},
        {0xB3, 0x31},             // key on, its level first
        {0x4B, 0x80 | (63 - 32)}, // effect 12
    };
    EXPECT_EQ(Tick(), expected) << "the entry 0x05 0x00 0x00 before it is three bytes and does nothing";
    // Bit 7 of the note byte adds 16 to the instrument number in the upper half of the next byte:
    // 16 + 1 = 17.
    EXPECT_EQ(WritesTo(Tick(), 0x28), std::vector<uint8_t>{0x77}) << "note byte 0xC1: instrument 17";
}

TEST_F(SequencerTest, NoteFifteenKeysOffAndProgramsButDoesNotKeyOn) {
    TestModule m{.instruments = {{2, TestInstrument}},
                 .patterns = {{TestLine{0, {TestEntry{0, 0x41, 0}}}, TestLine{1, {TestEntry{0, 0x3F, 0x20}}}}}};
    ASSERT_EQ(Play(m), MusicStatus::Playing);
    Tick();
    const RegisterWrites writes = Tick();
    // The first note left 0x31 here. Only the key bit 0x20 is cleared, so octave and F-number stay
    // for the fading sound.
    EXPECT_EQ(WritesTo(writes, 0xB0), std::vector<uint8_t>{0x11});
    EXPECT_EQ(WritesTo(writes, 0x20), std::vector<uint8_t>{TestInstrument[1]});
    EXPECT_TRUE(WritesTo(writes, 0xA0).empty());
}

TEST_F(SequencerTest, PortamentoGlidesByItsSpeedAndStopsExactlyOnTheTarget) {
    // Note 1 in octave 4 (pitch 1397), then a glide to note 3 (1442) at 10 per tick, over lines
    // of three ticks that each carry effect 3 on.
    TestModule m{.flags = 0x03,
                 .patterns = {{TestLine{0, {TestEntry{0, 0x41, 0}}}, TestLine{1, {TestEntry{0, 0x43, 0x03, 10}}},
                               TestLine{2, {TestEntry{0, 0, 0x03, 0}}}}}};
    ASSERT_EQ(Play(m), MusicStatus::Playing);
    Tick(3);
    EXPECT_EQ(ReadChannelPitch(0), 1397);
    std::vector<int> pitches;
    for (int i = 0; i < 6; ++i) {
        const RegisterWrites w = Tick();
        EXPECT_TRUE(WritesTo(w, 0xB0).empty() || (WritesTo(w, 0xB0)[0] & 0x20)) << "no key off";
        pitches.push_back(ReadChannelPitch(0));
    }
    EXPECT_EQ(pitches, (std::vector<int>{1407, 1417, 1427, 1437, 1442, 1442}));
    EXPECT_TRUE(Tick(3).empty()) << "line 3 carries no effect";
}

TEST_F(SequencerTest, VolumeSlides) {
    struct Case {
        uint8_t parameter, startLevel;
        std::vector<int> levels;
    };
    // Above 50 the excess is added per tick, 53 giving +3; 5 is subtracted as it stands. Levels
    // stop at 63 and 0, and 50 changes nothing.
    for (const Case& c : {Case{53, 57, {60, 63, 63}}, Case{5, 12, {7, 2, 0}}, Case{50, 30, {30, 30, 30}}}) {
        SCOPED_TRACE(int{c.parameter});
        TestModule m{.flags = 0x03,
                     .patterns = {{TestLine{0, {TestEntry{0, 0x41, 0x0C, c.startLevel}}},
                                   TestLine{1, {TestEntry{0, 0, 0x0A, c.parameter}}}}}};
        ASSERT_EQ(Play(m), MusicStatus::Playing);
        Tick(3);
        std::vector<int> levels;
        for (int i = 0; i < 3; ++i) {
            const RegisterWrites w = Tick();
            // A slide that has reached its limit still writes the level each tick; only parameter
            // 50 leaves the chip alone.
            EXPECT_EQ(w.empty(), c.parameter == 50);
            levels.push_back(FmDriver.PresentLevels[0]);
        }
        EXPECT_EQ(levels, c.levels);
    }
}

} // namespace
