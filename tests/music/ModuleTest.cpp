/*
 * Starts good, damaged, truncated and random modules and checks the status returned, the memory
 * given back, and that bad data is refused, passed over or ends the music. Bytes come from
 * TestModule or PatternsByNote, are altered where a test needs it, and go to PlayMusicFile
 * directly or through the fixture's PlayBytes. Tests that look past the start step the sequencer
 * with Tick and read Sequencer.MusicPlaying to see whether a tick stopped it.
 */
#include <gtest/gtest.h>

#include <random>

#include "e2e/Program.h"
#include "music/MusicFixture.h"
#include "platform/Events.h"
#include "platform/Heap.h"
#include "platform/PortBus.h"
#include "platform/StartState.h"

namespace {

using ModuleTest = MusicTest;

TEST_F(ModuleTest, EveryStatusOfPlayMusicFile) {
    const std::vector<uint8_t> good = PatternsByNote({0}, 1).Bytes();
    std::vector<uint8_t> unsigned_ = good, newer = good;
    // Index 3 is the space after "RAD". Index 16 is the version, the first byte after the 16-byte
    // signature.
    unsigned_[3] = '!';
    newer[16] = 0x11;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t offset;
        MusicStatus status;
    };
    const Case cases[] = {
        {"a module", good, 0, MusicStatus::Playing},
        {"no signature", unsigned_, 0, MusicStatus::NotAModule},
        {"version 0x11", newer, 0, MusicStatus::WrongVersion},
        {"an empty file", {}, 0, MusicStatus::CannotRead},
        {"offset at the end", good, static_cast<int32_t>(good.size()), MusicStatus::CannotRead},
    };
    // Taken before the first start, so a block left behind by any case, including the refused
    // ones, shows up as a difference after StopMusic().
    const uint32_t freeBefore = MemAvail();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(folder / "data" / "Case.mus", c.bytes);
        EXPECT_EQ(PlayMusicFile("Case.mus", c.offset, 0), c.status);
        EXPECT_EQ(Sequencer.MusicPlaying, c.status == MusicStatus::Playing);
        StopMusic();
        EXPECT_EQ(MemAvail(), freeBefore) << "the block is released";
    }
    EXPECT_EQ(PlayMusicFile("Missing.mus", 0, 0), MusicStatus::CannotOpen);
    WriteBytes(folder / "data" / "Big.mus", std::vector<uint8_t>(70'000, 0x52));
    // A given length is demanded whole, so 70,000 fails before the content matters. Length 0 takes
    // what fits in one block, and only then does the signature check refuse the 0x52 bytes.
    EXPECT_EQ(PlayMusicFile("Big.mus", 0, 70'000), MusicStatus::NoMemory) << "no block holds more than 65528";
    EXPECT_EQ(PlayMusicFile("Big.mus", 0, 0), MusicStatus::NotAModule) << "the first 65528 bytes are read";

    WriteBytes(folder / "data" / "Case.mus", good);
    std::vector<HeapBlock> hogs; // leave less than the module's size free
    // The module is 27 bytes long, so MaxAvail() is at least 27 inside the loop and subtracting 8
    // cannot wrap the unsigned value. The loop ends once no single free block could hold the
    // module.
    while (MaxAvail() >= good.size()) {
        const uint32_t bytes = std::min<uint32_t>(MaxAvail() - 8, 65528);
        hogs.push_back(HeapBlock{GetMem(bytes).Linear(), bytes});
    }
    EXPECT_EQ(PlayMusicFile("Case.mus", 0, 0), MusicStatus::NoMemory);
    for (const HeapBlock& h : hogs) FreeMem(FarFromLinear(h.start), h.size);

    // The ports must go before InitMusic() runs again, since the reset driver has to look for the
    // chip and not find it. The last reset is not followed by InitMusic(), which gives
    // NotInitialised for the same good file.
    DetachPorts(0x388, 0x389);
    ResetProgramState();
    InitMusic();
    EXPECT_EQ(PlayMusicFile("Case.mus", 0, 0), MusicStatus::NoFmChip);
    ResetProgramState();
    EXPECT_EQ(PlayMusicFile("Case.mus", 0, 0), MusicStatus::NotInitialised);
}

TEST_F(ModuleTest, ModulesThatWouldLoopForEverOrReadBeyondStop) {
    struct Case {
        const char* what;
        std::vector<uint8_t> orders;
        MusicStatus status; // at start; Playing ones stop at the end of the first pattern
    };
    // A marker is 0x80 plus an index into the order list. In {0, 0x82, 0x81} entry 1 leads to
    // entry 2 and entry 2 back to entry 1, so following markers without a limit would never reach
    // a pattern.
    for (const Case& c : {Case{"empty order list", {}, MusicStatus::NotAModule},
                          Case{"first entry a marker", {0x80, 0}, MusicStatus::NotAModule},
                          Case{"marker to itself", {0, 0x81}, MusicStatus::Playing},
                          Case{"markers in a ring", {0, 0x82, 0x81}, MusicStatus::Playing},
                          Case{"marker past the list", {0, 0x85}, MusicStatus::Playing}}) {
        SCOPED_TRACE(c.what);
        TestModule m = PatternsByNote(c.orders, 1);
        ASSERT_EQ(Play(m), c.status);
        if (c.status != MusicStatus::Playing) continue;
        // At speed 1 a pattern is 64 ticks. The bad marker is met only when the next order is
        // fetched, on tick 64, and the module is let go in that same tick.
        Tick(63);
        EXPECT_TRUE(Sequencer.MusicPlaying);
        Tick();
        EXPECT_FALSE(Sequencer.MusicPlaying);
        EXPECT_FALSE(Sequencer.ModuleHeld);
    }
}

TEST_F(ModuleTest, TruncatedModulesNeverReadPastTheirBlock) {
    TestModule m = PatternsByNote({0}, 1);
    m.instruments = {{1, TestInstrument}};
    m.patterns[0].push_back(TestLine{1, {TestEntry{0, 0x41, 0x1C, 20}}});
    const std::vector<uint8_t> whole = m.Bytes();
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        const MusicStatus status =
            PlayBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
        // A cut may be refused at the start or be noticed only while playing. Both are accepted;
        // three ticks are enough to reach both line records at speed 1.
        if (status != MusicStatus::Playing) continue;
        Tick(3);
        EXPECT_FALSE(Sequencer.MusicPlaying) << "a line record running past the end stops the music";
    }
    std::vector<uint8_t> wild = whole;
    // The file has 44 bytes, so the table is at 44 - 2 - 4 - 5 = 33. Offsets are stored low byte
    // first, which makes the new one 0x7FFF.
    const size_t table = whole.size() - 2 - 4 - 5; // the pattern table, then records of 4 and 5 bytes
    wild[table] = 0xFF;                            // the pattern's offset points far past the end
    wild[table + 1] = 0x7F;
    ASSERT_EQ(PlayBytes(wild), MusicStatus::Playing);
    Tick();
    EXPECT_FALSE(Sequencer.MusicPlaying);
}

TEST_F(ModuleTest, WhatTheFormatCannotSayIsPassedOver) {
    // Instrument 40 has no place in the table; channel 9 does not exist; note 13 has no F-number.
    TestModule m{.instruments = {{40, TestInstrument}, {1, TestInstrument}},
                 .patterns = {{TestLine{0, {TestEntry{9, 0x41, 0x1C, 5}, TestEntry{0, 0x4D, 0x1C, 20}}}}}};
    // The channel 9 entry comes first in its line, so its four bytes must still be stepped over
    // correctly for the channel 0 entry to be found.
    ASSERT_EQ(Play(m), MusicStatus::Playing);
    const RegisterWrites writes = Tick();
    EXPECT_EQ(WritesTo(writes, 0xB0), std::vector<uint8_t>{0x00}) << "key off only";
    EXPECT_TRUE(WritesTo(writes, 0xA0).empty());
    EXPECT_EQ(WritesTo(writes, 0x20), std::vector<uint8_t>{TestInstrument[1]}) << "instrument 1 was found";
    // The level is 63 - 20 = 43, and 0x80 is kept from the instrument's 0x8A, giving 0xAB.
    EXPECT_EQ(WritesTo(writes, 0x43).back(), 0x80 | (63 - 20));
    // One key off, eleven instrument bytes and one level. Without an F-number there is no
    // frequency write and no key on.
    EXPECT_EQ(writes.size(), 1u + 11 + 1) << "nothing for channel 9";
}

TEST_F(ModuleTest, EveryStartIsAMusicEventWithItsStatus) {
    const auto events = folder / "ev.jsonl";
    ASSERT_TRUE(OpenEventsFile(events.string()));
    WriteBytes(folder / "data" / "Music2.mus", PatternsByNote({0}, 1).Bytes());
    PlayMusicFile("Music2.mus", 0, 0);
    PlayMusicFile("Nothing.mus", 0, 0);
    CloseEventsFile();
    const std::vector<std::string> lines = ReadLines(events);
    ASSERT_EQ(lines.size(), 2u);
    // The number is the MusicStatus of the start: 0 for one that plays, 5 for the file that cannot
    // be opened.
    EXPECT_NE(lines[0].find("\"event\":\"music\",\"module\":\"Music2.mus\",\"status\":0}"), std::string::npos);
    EXPECT_NE(lines[1].find("\"module\":\"Nothing.mus\",\"status\":5}"), std::string::npos);
}

// Modules of random patterns, orders and offsets: every tick stays short (no loop without end
// inside the interrupt), and under the sanitizers no read leaves the block.
TEST_F(ModuleTest, RandomModulesKeepEveryTickShort) {
    // The fixed seed gives the same 300 modules on every run, so a reported round and tick can be
    // reproduced.
    std::mt19937 random(1234);
    const auto byte = [&] { return static_cast<uint8_t>(random()); };
    int started = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> b = TestModule{}.Bytes();
        b.resize(18);
        // The mask clears bit 7, so no description text is expected after the header, and bit 6,
        // so the fast rate is used.
        b[17] = static_cast<uint8_t>(byte() & 0x1F);
        b.push_back(0); // no instruments
        const uint8_t length = static_cast<uint8_t>(1 + byte() % 4);
        b.push_back(length);
        for (int i = 0; i < length; ++i)
            b.push_back(byte() % 3 == 0 ? static_cast<uint8_t>(0x80 | (byte() % 6)) : byte() % 4);
        // Four offsets of two bytes make the 8-byte table; 1 to 120 bytes of pattern data follow.
        // About one offset in eight is byte() * 3, which can fall in the header or beyond the end.
        const size_t table = b.size(), patterns = table + 8, size = patterns + 1 + byte() % 120;
        for (int n = 0; n < 4; ++n) {
            const auto offset =
                static_cast<uint16_t>(byte() % 8 == 0 ? byte() * 3 : patterns + byte() % (size - patterns));
            b.push_back(static_cast<uint8_t>(offset));
            b.push_back(static_cast<uint8_t>(offset >> 8));
        }
        while (b.size() < size) b.push_back(byte() % 4 == 0 ? static_cast<uint8_t>(0x80 | (byte() % 10)) : byte());
        if (PlayBytes(b) != MusicStatus::Playing) continue;
        ++started;
        for (int tick = 0; tick < 300 && Sequencer.MusicPlaying; ++tick) {
            const int64_t beforeNs = MachineTimeNs();
            Tick();
            // The limit is in machine time and lies below the 20 ms between two ticks at the fast
            // rate.
            ASSERT_LT(MachineTimeNs() - beforeNs, 15 * NsPerMs) << "round " << round << " tick " << tick;
        }
    }
    // Refused modules skip the timing check, so without this the test could pass having ticked
    // almost nothing.
    EXPECT_GT(started, 50);
}

} // namespace
