// The processor's flags register as PUSHF and POPF see it. The machine's processor is a
// 386 in real mode: bit 1 always reads 1, bits 3, 5 and 15 always read 0, the I/O
// privilege level (bits 12-13) and the nested-task bit (14) hold what was written. The
// interrupt flag (bit 9) is the machine's own.
#pragma once

#include <cstdint>

#include "platform/StartState.h"

constexpr uint16_t FlagInterrupt = 0x0200;

struct CpuState {
    uint16_t flags = 0x0002;
    bool operator==(const CpuState&) const = default;
};

inline CpuState Cpu;
inline RegisteredState CpuStart{PlainState<Cpu>("Cpu", StateOwner::Machine)};

uint16_t ReadFlags();            // PUSHF
void WriteFlags(uint16_t value); // POPF
