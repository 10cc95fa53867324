// The 8259 pair: request, in-service and mask registers, fixed priority, the second
// controller cascaded on line 2 of the first.
//
// Ports: 0x20/0xA0 command (0x20 non-specific EOI, 0x60+n specific EOI, ICW1 with bit 4,
// OCW3 with bit 3: select IRR or ISR for reading), 0x21/0xA1 mask (and ICW2..4 after ICW1).
#pragma once

#include <array>
#include <cstdint>

#include "platform/StartState.h"

struct PicChip {
    uint8_t request = 0;
    uint8_t inService = 0;
    uint8_t mask = 0;
    uint8_t vectorBase = 0;
    bool readInService = false;
    bool awaitingIcw2 = false; // after ICW1: the vector base comes next
    uint8_t initRemaining = 0; // ICW3 / ICW4 still expected
    bool operator==(const PicChip&) const = default;
};

struct PicState {
    std::array<PicChip, 2> chips{PicChip{.vectorBase = 0x08}, PicChip{.vectorBase = 0x70}};
    bool operator==(const PicState&) const = default;
};

inline PicState Pic;
inline RegisteredState PicStart{PlainState<Pic>("Pic", StateOwner::Machine)};

constexpr uint16_t PicMasterCommand = 0x20;
constexpr uint16_t PicMasterData = 0x21;
constexpr uint16_t PicSlaveCommand = 0xA0;
constexpr uint16_t PicSlaveData = 0xA1;
constexpr uint8_t PicCascadeLine = 2;

void AttachPic();

// A device raises line 0..15. A line raised again while its request is pending is lost.
void RaiseIrq(uint8_t line);

// The line the controllers would hand to the processor now, or -1.
int PendingIrq();
// The processor takes line `line`: request to in-service. Returns the vector number.
uint8_t AcknowledgeIrq(int line);
