// A machine with the music driver started, the register writes that reach the chip
// recorded, and the sequencer ticked by hand (the timer's own ticks reach only the BIOS).
#pragma once

#include <utility>
#include <vector>

#include "Fixture.h"
#include "music/Music.h"
#include "platform/Mixer.h"
#include "platform/Opl.h"
#include "platform/OplSynth.h"

using RegisterWrite = std::pair<uint8_t, uint8_t>;
using RegisterWrites = std::vector<RegisterWrite>;

inline RegisterWrites RecordedWrites;

inline void RecordWrite(int64_t, uint8_t reg, uint8_t value) { RecordedWrites.emplace_back(reg, value); }

// A module built from its parts; patterns are lists of line records.
struct TestEntry {
    uint8_t channel = 0, note = 0, instEffect = 0, parameter = 0;
};
struct TestLine {
    uint8_t line = 0;
    std::vector<TestEntry> entries;
};
struct TestModule {
    uint8_t version = 0x10;
    uint8_t flags = 0x01; // speed 1, fast rate
    std::vector<std::pair<uint8_t, InstrumentRecord>> instruments;
    std::vector<uint8_t> orders{0};
    std::vector<std::vector<TestLine>> patterns;
    std::vector<uint8_t> Bytes() const;
};

constexpr InstrumentRecord TestInstrument{0x01, 0x02, 0x8A, 0x04, 0xF5, 0xF6, 0x17, 0x18, 0x09, 0x01, 0x02};

// Each pattern holds one note on channel 0 at line 0, so the note played tells the pattern.
inline TestModule PatternsByNote(std::vector<uint8_t> orders, int patterns) {
    TestModule m{.orders = std::move(orders)};
    for (int n = 0; n < patterns; ++n)
        m.patterns.push_back({TestLine{0, {TestEntry{0, static_cast<uint8_t>(0x40 | (n + 1)), 0x00}}}});
    return m;
}

class MusicTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        StartDriver();
    }
    void TearDown() override {
        Opl.writeObserver = nullptr;
        MachineTest::TearDown();
    }
    void StartDriver() {
        DetachAudioSource(&OplSynth); // the writes are what is checked here, not their sound
        InitMusic();
        SetInterruptVector(8, MusicTimer.SavedTimerVector);
        Opl.writeObserver = RecordWrite;
        RecordedWrites.clear();
    }
    MusicStatus Play(const TestModule& module) { return PlayBytes(module.Bytes()); }
    MusicStatus PlayBytes(const std::vector<uint8_t>& bytes) {
        WriteBytes(folder / "data" / "Test.mus", bytes);
        const MusicStatus status = PlayMusicFile("Test.mus", 0, 0);
        RecordedWrites.clear();
        return status;
    }
    // Runs n ticks as the timer interrupt would; returns the writes of the last one.
    RegisterWrites Tick(int n = 1) {
        RegisterWrites last;
        for (int i = 0; i < n; ++i) {
            RecordedWrites.clear();
            CallInterruptHandler(MusicTick);
            last = RecordedWrites;
        }
        return last;
    }
};

// The writes of `all` to register `reg`, in order.
inline std::vector<uint8_t> WritesTo(const RegisterWrites& all, uint8_t reg) {
    std::vector<uint8_t> values;
    for (const auto& [r, v] : all)
        if (r == reg) values.push_back(v);
    return values;
}
