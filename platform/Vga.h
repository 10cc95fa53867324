// The VGA: the DAC of 256 x RGB (6 bits each) behind ports 0x3C7/0x3C8/0x3C9, the window
// at 0xA0000 and the input status port 0x3DA, whose bit 3 is set for the first 64 us of
// every retrace, 70 times a second. The BIOS video service sets the mode.
#pragma once

#include <array>
#include <cstdint>

#include "platform/StartState.h"

constexpr uint16_t DacReadIndexPort = 0x3C7;
constexpr uint16_t DacWriteIndexPort = 0x3C8;
constexpr uint16_t DacDataPort = 0x3C9;
constexpr uint16_t InputStatusPort = 0x3DA;
constexpr int64_t RetraceActiveNs = 64'000;
constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 200;
constexpr uint32_t ScreenBytes = ScreenWidth * ScreenHeight;

struct VgaState {
    uint8_t mode = 0x03;
    std::array<uint8_t, 768> dac{};
    uint8_t writeIndex = 0;
    uint8_t readIndex = 0;
    uint8_t writeComponent = 0;
    uint8_t readComponent = 0;
    std::array<uint8_t, 3> pendingWrite{};
    uint64_t dacVersion = 0;    // counts changes of the DAC, for presenting
    int64_t retraceReadNs = -1; // when the status port last answered "in the retrace"
    bool operator==(const VgaState&) const = default;
};

inline VgaState Vga;
inline RegisteredState VgaStart{PlainState<Vga>("Vga", StateOwner::Machine)};

void AttachVga();
bool InRetrace(int64_t timeNs);
void SetVideoMode(uint8_t mode); // the BIOS's part: clears the window, loads the default DAC
