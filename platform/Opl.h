// The OPL2 FM chip behind port 0x388 (index write, status read) and 0x389 (data write).
// Every register write goes to the synthesizer with its machine time, and to the write
// observer (the capture) when one is set.
//
// The two chip timers count up from their preset (register 2: 80 us units, register 3:
// 320 us units) and overflow at 256, reloading the preset. Their flags are worked out from
// machine time when the status is read; nothing is scheduled, as they raise no line here.
// Register 4: bit 7 clears both flags (the other bits are then ignored); otherwise bit 6
// masks timer 1, bit 5 masks timer 2 (a masked timer's flag is cleared and stays clear),
// bit 0 starts timer 1, bit 1 starts timer 2.
// Status: bit 7 either flag, bit 6 timer 1, bit 5 timer 2; bits 2-1 always read 1 on this chip.
#pragma once

#include <array>
#include <cstdint>

#include "platform/StartState.h"

constexpr uint16_t OplIndexPort = 0x388;
constexpr uint16_t OplDataPort = 0x389;

struct OplTimer {
    uint8_t preset = 0;
    bool running = false;
    bool masked = false;
    bool flag = false;
    int64_t anchorNs = 0; // overflows fall at anchor + k * period, k >= 1
    int64_t periodNs = 0;
    int64_t watchedFromNs = 0; // overflows after this moment are still to be seen
    bool operator==(const OplTimer&) const = default;
};

using OplWriteObserver = void (*)(int64_t timeNs, uint8_t reg, uint8_t value);

struct OplState {
    uint8_t index = 0;
    std::array<OplTimer, 2> timers{};
    OplWriteObserver writeObserver = nullptr;
    bool operator==(const OplState&) const = default;
};

inline OplState Opl;
inline RegisteredState OplStart{PlainState<Opl>("Opl", StateOwner::Machine)};

// Attaches the ports and hands the synthesizer to the mixer (reset before it).
void AttachOpl();

// The status byte as a read of port 0x388 would see it now.
uint8_t OplStatus();
