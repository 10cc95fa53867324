// The five shipped songs, read back from their bytes as the game's sequencer walks them.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "Fixture.h"
#include "music/Music.h"
#include "platform/Opl.h"

namespace {

const std::filesystem::path Data = PIBBETS_DATA_DIR;

// What one walk through a module finds. The time runs from the start of the order to the point
// where it jumps or ends.
struct ModuleFacts {
    double secondsBeforeLoop = 0;
    std::set<int> channels, instrumentsUsed, instrumentsDefined;
    int notes = 0;
};

// Walks a module's lines record by record; every fault is a test failure, not a crash.
class ModuleReader {
  public:
    explicit ModuleReader(std::vector<uint8_t> bytes) : m_(std::move(bytes)) {}

    ModuleFacts Read() {
        ModuleFacts facts;
        EXPECT_EQ(std::string(m_.begin(), m_.begin() + 4), "RAD ");
        EXPECT_EQ(At(16), 0x10);
        // Byte 17 packs three things: the speed in ticks a line in its low five bits, the slow
        // timer in 0x40, and in 0x80 whether a description ending in a zero byte follows.
        int speed = At(17) & 0x1F;
        double tickS = (At(17) & 0x40) ? 65536.0 / 1193182 : 1.0 / 50;
        size_t p = 18;
        if (At(17) & 0x80)
            while (At(p++) != 0) {}
        // Each instrument is its number and 11 bytes of settings; number 0 ends the list.
        for (int n; (n = At(p++)) != 0; p += 11) facts.instrumentsDefined.insert(n);
        size_t orderLength = At(p), order = p + 1, table = order + orderLength;
        // Play the order from its start until it jumps or wraps: that is where the song loops.
        for (size_t position = 0; position < orderLength; ++position) {
            int entry = At(order + position);
            if (entry >= 0x80) break;
            // The table holds two bytes for each pattern, low byte first. An offset of 0 is a
            // pattern without data, which is not read but still takes its full time.
            size_t offset = At(table + 2 * entry) | (At(table + 2 * entry + 1) << 8);
            if (offset != 0) ReadPattern(offset, facts);
            // A pattern is 64 lines of `speed` ticks each. At speed 6 and 50 ticks a second that
            // is 64 * 6 / 50 = 7.68 seconds, so eight patterns make just over a minute.
            facts.secondsBeforeLoop += 64 * speed * tickS;
        }
        return facts;
    }

  private:
    int At(size_t i) {
        if (i >= m_.size()) {
            ADD_FAILURE() << "read past the module's end at " << i;
            // The top bit set here reads as last line and last entry in ReadPattern, so a pattern
            // that runs off the end stops.
            return 0x80;
        }
        return m_[i];
    }

    void ReadPattern(size_t p, ModuleFacts& facts) {
        int previousLine = -1;
        for (bool lastLine = false; !lastLine;) {
            int line = At(p++);
            lastLine = line & 0x80;
            EXPECT_GT(line & 0x7F, previousLine);
            EXPECT_LT(line & 0x7F, 64);
            previousLine = line & 0x7F;
            for (bool lastEntry = false; !lastEntry;) {
                // The three initialisers are evaluated from left to right, so each takes the next
                // byte.
                int channel = At(p++), note = At(p++), instEffect = At(p++);
                lastEntry = channel & 0x80;
                facts.channels.insert(channel & 0x7F);
                EXPECT_LT(channel & 0x7F, 9);
                // The top bit of the note byte is the instrument's fifth bit: note 0x81 with
                // instEffect 0x20 gives 16 + 2 = 18. A value of 15 is a key-off and 0 no note, so
                // neither is counted as a note.
                int value = note & 0x0F, instrument = ((note & 0x80) >> 3) | (instEffect >> 4);
                EXPECT_TRUE(value == 0 || (value >= 1 && value <= 12) || value == 15);
                if (value >= 1 && value <= 12) ++facts.notes;
                if (instrument) facts.instrumentsUsed.insert(instrument);
                // A parameter byte is present when the effect is not 0. Missing it would put every
                // later entry out of step.
                if (instEffect & 0x0F) ++p;
            }
        }
    }

    std::vector<uint8_t> m_;
};

TEST(ShippedSongs, EachPlaysAMinuteOverAllNineChannelsBeforeItLoops) {
    for (int n = 1; n <= 5; ++n) {
        std::string name = "Music" + std::to_string(n) + ".mus";
        std::vector<uint8_t> bytes = ReadBytes(Data / name);
        ASSERT_GT(bytes.size(), 18u) << name;
        EXPECT_LE(bytes.size(), 65528u) << name;
        ModuleFacts facts = ModuleReader(bytes).Read();
        EXPECT_GE(facts.secondsBeforeLoop, 60.0) << name;
        EXPECT_EQ(facts.channels.size(), 9u) << name;
        EXPECT_GE(facts.notes, 500) << name;
        for (int i : facts.instrumentsUsed) EXPECT_TRUE(facts.instrumentsDefined.count(i)) << name << " " << i;
        EXPECT_GE(facts.instrumentsUsed.size(), 6u) << name; // melody, bass, chords, drums
    }
}

// Key-ons seen on the chip, by channel.
inline std::array<int, 9> KeyOns{};
inline void CountKeyOn(int64_t, uint8_t reg, uint8_t value) {
    // Registers 0xB0 to 0xB8 belong to one channel each, and 0x20 is their key-on bit. Every write
    // with the bit set counts, even if the key was already on.
    if (reg >= 0xB0 && reg <= 0xB8 && (value & 0x20)) ++KeyOns[reg - 0xB0];
}

class ShippedSongsPlaying : public MachineTest {
  protected:
    void SetUp() override {
        MachineSettings settings;
        settings.dataDir = Data;
        Boot(settings);
        InitMusic();
    }
    void TearDown() override {
        // Cleared here as well, so that a test that ends early leaves no observer behind.
        Opl.writeObserver = nullptr;
        MachineTest::TearDown();
    }
};

TEST_F(ShippedSongsPlaying, SequencerPlaysAMinuteOnAllNineChannelsBeforeTheOrderStartsOver) {
    SetInterruptVector(8, MusicTimer.SavedTimerVector); // the ticks are counted by hand here
    for (int n = 1; n <= 5; ++n) {
        const std::string name = "Music" + std::to_string(n) + ".mus";
        ASSERT_EQ(PlayMusicFile(name, 0, 0), MusicStatus::Playing) << name;
        // Zeroed after the song is loaded and before the observer is set, so writes made while
        // loading are not counted.
        KeyOns = {};
        Opl.writeObserver = CountKeyOn;
        long ticks = 0;
        for (uint8_t before = 0; ticks < 100'000; ++ticks) {
            before = Sequencer.OrderPosition;
            MusicTick();
            // A position lower than before the tick means that the order has wrapped or jumped
            // back.
            if (Sequencer.OrderPosition < before) break;
        }
        Opl.writeObserver = nullptr;
        // The timer counts at 1,193,182 a second, so a divisor of 23,864 would make a tick of 0.02
        // seconds, and a minute 3000 ticks.
        const double tickS = static_cast<double>(MusicTimer.TimerDivisor) / 1'193'182;
        EXPECT_GE(static_cast<double>(ticks) * tickS, 60.0) << name;
        EXPECT_LT(ticks, 100'000) << name << " never loops";
        for (int c = 0; c < 9; ++c) EXPECT_GT(KeyOns[static_cast<size_t>(c)], 8) << name << " channel " << c;
    }
}

} // namespace
