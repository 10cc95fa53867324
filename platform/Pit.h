// Channel 0 of the 8253 interval timer, in modes 2 and 3, raising line 0 at the end of
// every period. The count a program reads is worked out from machine time.
//
// Port 0x43 control: bits 7-6 channel, 5-4 access (00 latch, 01 low, 10 high, 11 low then
// high), 3-1 mode. Port 0x40: channel 0 count. Input clock 1,193,182 Hz; divisor 0 = 65536.
#pragma once

#include <cstdint>

#include "platform/StartState.h"

constexpr int64_t PitClockHz = 1'193'182;
constexpr uint16_t PitChannel0Port = 0x40;
constexpr uint16_t PitControlPort = 0x43;

struct PitState {
    uint8_t mode = 3;
    uint8_t access = 3; // 1 low, 2 high, 3 low then high
    uint32_t divisor = 0x10000;
    int64_t startNs = 0; // when the present count began
    bool counting = true;
    bool writeHigh = false; // next write of a low-then-high pair is the high byte
    uint8_t writeLow = 0;
    bool readHigh = false;
    bool latched = false;
    uint16_t latch = 0;
    uint64_t generation = 0;   // interrupt events of an older programming are void
    int64_t timedRetrace = -1; // the retrace in which a read of the count last let the host show
    bool operator==(const PitState&) const = default;
};

inline PitState Pit;
inline RegisteredState PitStart{PlainState<Pit>("Pit", StateOwner::Machine)};

void AttachPit();

// The count as a read of port 0x40 would see it now (0 stands for 65536).
uint16_t PitCurrentCount();
