// A machine with the card detected and the speaker on, a record of every port write, and
// block streams placed straight into memory.
#pragma once

#include <vector>

#include "Fixture.h"
#include "platform/PortBus.h"
#include "platform/Runtime.h"
#include "sound/SamplePlayback.h"
#include "sound/SoundConfig.h"

struct PortWrite {
    uint16_t port;
    uint8_t value;
    bool operator==(const PortWrite&) const = default;
};

inline std::vector<PortWrite> PortWrites;

inline void RecordWrite(uint16_t port, uint8_t value) { PortWrites.push_back({port, value}); }

// One transfer as the DMA controller and the DSP were told it.
struct Transfer {
    uint32_t address = 0; // page << 16 | offset
    uint16_t count = 0;
    uint8_t timeConstant = 0;
    uint8_t command = 0;
    bool operator==(const Transfer&) const = default;
};

class SampleRig : public MachineTest {
  protected:
    void SetUp() override { Start(MachineSettings{}); }
    void TearDown() override {
        SetPortWriteObserver(nullptr);
        MachineTest::TearDown();
    }
    void Start(const MachineSettings& settings) {
        Boot(settings);
        SamplePlaybackStartup();
        const SoundCardSettings& card = settings.soundCard;
        ASSERT_TRUE(DetectSoundCard(card.irq, card.basePort, card.dmaChannel));
        SpeakerOn();
        PortWrites.clear();
        SetPortWriteObserver(RecordWrite);
    }
    static SoundSample Place(uint32_t linear, const std::vector<uint8_t>& stream) {
        for (size_t i = 0; i < stream.size(); ++i) PokeByte(linear + static_cast<uint32_t>(i), stream[i]);
        return SoundSample{FarFromLinear(linear), static_cast<uint32_t>(stream.size())};
    }
    // Lets the card's interrupts run until the sample ends or `ms` pass.
    static void PlayOut(int64_t ms = 5000) {
        const int64_t until = MachineTimeNs() + ms * NsPerMs;
        while (SamplePlayback.SamplePlaying && MachineTimeNs() < until) WaitForInterrupt();
    }
    std::vector<uint8_t> DspWrites() const {
        std::vector<uint8_t> values;
        for (const PortWrite& w : PortWrites)
            if (w.port == SoundConfig.SoundCard.writePort) values.push_back(w.value);
        return values;
    }
    std::vector<Transfer> Transfers() const;
};

// Header of a block: type and 24-bit length.
inline std::vector<uint8_t> Block(uint8_t type, uint32_t length) {
    return {type, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length >> 16)};
}

inline std::vector<uint8_t> SoundBlock(uint8_t timeConstant, uint8_t pack, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> b = Block(1, static_cast<uint32_t>(data.size() + 2));
    b.push_back(timeConstant);
    b.push_back(pack);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

inline std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
