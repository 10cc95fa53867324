// The sound of the OPL2: the synthesizer at the chip's native rate, fed with the register
// writes in machine time. A write takes effect at its exact sample position: rendering
// applies each queued write just before the first sample at or after its time.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/AudioSource.h"
#include "platform/StartState.h"

constexpr uint32_t OplRateHz = 49'716;

struct OplChip; // the synthesizer's own state, kept out of view

class OplSynthesizer final : public AudioSource {
  public:
    OplSynthesizer();
    ~OplSynthesizer() override;

    uint32_t RateHz() const override { return OplRateHz; }
    void Render(int64_t first, int count, int16_t* out) override;
    // Applies the writes of the range without synthesizing it.
    void Skip(int64_t first, int count) override;

    // A fresh chip, nothing queued, nothing rendered.
    void Reset();
    void Write(int64_t timeNs, uint8_t reg, uint8_t value);
    static int64_t SampleIndexAt(int64_t timeNs);
    // Everything the synthesizer holds, chip included, as bytes: two moments compare equal
    // when nothing has changed between them.
    std::vector<uint8_t> StateBytes() const;
    // Everything it holds; the restore is into this same synthesizer, whose chip keeps pointers
    // into itself.
    StateRestore Save();

  private:
    struct TimedWrite {
        int64_t timeNs;
        uint8_t reg;
        uint8_t value;
    };
    void Apply(uint8_t reg, uint8_t value);
    void ApplyDueBy(int64_t sampleIndex);
    bool Quiet() const;

    std::unique_ptr<OplChip> chip;
    std::deque<TimedWrite> pending;
    std::array<uint8_t, 256> registers{};
    int64_t nextIndex = 0; // the next sample to synthesize
    int64_t zeroRun = 0;   // samples of output near 0 since the last write
};

inline OplSynthesizer OplSynth;
void ResetOplSynth();
StateCheck CopyOfOplSynth();
inline StateRestore SaveOfOplSynth() { return OplSynth.Save(); }
inline RegisteredState OplSynthStart{
    ModuleStateEntry{"OplSynth", StateOwner::Machine, ResetOplSynth, CopyOfOplSynth, SaveOfOplSynth}};
