/*
 * Joins the stored flag bits with the machine's live interrupt flag, so that saving and restoring
 * the flags also restores the interrupt state.
 */
#include "platform/Cpu.h"

#include "platform/Machine.h"

namespace {

constexpr uint16_t AlwaysSet = 0x0002;
constexpr uint16_t Writable = 0x7FD5; // carry..overflow, I/O privilege level, nested task

} // namespace

uint16_t ReadFlags() {
    const uint16_t interrupt = Machine.interruptsEnabled ? FlagInterrupt : 0;
    // The stored bit 9 may be out of date, so the live one replaces it.
    return static_cast<uint16_t>((Cpu.flags & ~FlagInterrupt) | interrupt);
}

void WriteFlags(uint16_t value) {
    Cpu.flags = static_cast<uint16_t>((value & Writable) | AlwaysSet);
    if (value & FlagInterrupt) EnableInterrupts();
    else DisableInterrupts();
}
