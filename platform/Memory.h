// The 1 MiB of real-mode memory. Everything the game allocates lives here; game code
// reaches it through these accessors and keeps no host pointers across platform calls.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/StartState.h"

constexpr uint32_t MemorySize = 0x100000;
// Beyond the top stays a 64 KiB guard area, so that any span of up to 64 KiB that starts
// inside the 1 MiB stays inside the array (as the high memory area does with A20 on).
constexpr uint32_t MemoryGuard = 0x10000;
constexpr uint32_t VgaWindowLinear = 0xA0000;
constexpr uint16_t VgaSegment = 0xA000;

struct FarPtr {
    uint16_t segment = 0;
    uint16_t offset = 0;
    constexpr uint32_t Linear() const { return ((uint32_t{segment} << 4) + offset) & (MemorySize - 1); }
    constexpr bool IsNil() const { return segment == 0 && offset == 0; }
    bool operator==(const FarPtr&) const = default;
};

constexpr FarPtr Nil{};

// A normalized pointer for a linear address (offset 0..15).
constexpr FarPtr FarFromLinear(uint32_t linear) {
    return FarPtr{static_cast<uint16_t>((linear >> 4) & 0xFFFF), static_cast<uint16_t>(linear & 15)};
}

struct MemoryState {
    alignas(64) uint8_t bytes[MemorySize + MemoryGuard];
};

inline MemoryState* MemoryBlock = nullptr;

void ResetMemory();
StateCheck CopyOfMemory();
StateRestore SaveOfMemory();
inline RegisteredState MemoryStart{
    ModuleStateEntry{"Memory", StateOwner::Machine, ResetMemory, CopyOfMemory, SaveOfMemory}};

inline uint32_t WrapLinear(uint32_t linear) { return linear & (MemorySize - 1); }

// Host pointer to `linear` (wrapped); valid for up to 64 KiB from there, until the next call.
inline uint8_t* MemoryAt(uint32_t linear) { return MemoryBlock->bytes + WrapLinear(linear); }

inline uint8_t PeekByte(uint32_t linear) { return *MemoryAt(linear); }
inline void PokeByte(uint32_t linear, uint8_t value) { *MemoryAt(linear) = value; }
inline uint16_t PeekWord(uint32_t linear) {
    return static_cast<uint16_t>(PeekByte(linear) | (PeekByte(linear + 1) << 8));
}
inline void PokeWord(uint32_t linear, uint16_t value) {
    PokeByte(linear, static_cast<uint8_t>(value));
    PokeByte(linear + 1, static_cast<uint8_t>(value >> 8));
}
inline uint32_t PeekDword(uint32_t linear) { return PeekWord(linear) | (uint32_t{PeekWord(linear + 2)} << 16); }
inline void PokeDword(uint32_t linear, uint32_t value) {
    PokeWord(linear, static_cast<uint16_t>(value));
    PokeWord(linear + 2, static_cast<uint16_t>(value >> 16));
}

// Forward copy, lowest address first, of up to 64 KiB (the guard area absorbs spans that
// run past the top).
inline void MoveMemory(uint32_t source, uint32_t destination, uint32_t count) {
    uint8_t* from = MemoryAt(source);
    uint8_t* to = MemoryAt(destination);
    if (count > MemoryGuard) count = MemoryGuard;
    if (to <= from || to >= from + count) {
        std::memmove(to, from, count);
    } else {
        // Overlapping forward copy repeats the leading bytes, as a byte-wise move does.
        for (uint32_t i = 0; i < count; ++i) to[i] = from[i];
    }
}

inline void FillMemory(uint32_t destination, uint8_t value, uint32_t count) {
    if (count > MemoryGuard) count = MemoryGuard;
    std::memset(MemoryAt(destination), value, count);
}

inline void CopyToMemory(uint32_t destination, const void* source, uint32_t count) {
    if (count > MemoryGuard) count = MemoryGuard;
    std::memcpy(MemoryAt(destination), source, count);
}

inline void CopyFromMemory(void* destination, uint32_t source, uint32_t count) {
    if (count > MemoryGuard) count = MemoryGuard;
    std::memcpy(destination, MemoryAt(source), count);
}
