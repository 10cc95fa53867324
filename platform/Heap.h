// The run-time's heap: blocks of 1..65535 bytes rounded up to 8, first fit among freed
// blocks by address, otherwise at the top, so consecutive requests get consecutive
// addresses while no freed block fits. A request that cannot be met is run-time error 203.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Memory.h"
#include "platform/StartState.h"

struct HeapBlock {
    uint32_t start = 0;
    uint32_t size = 0;
    bool operator==(const HeapBlock&) const = default;
};

struct HeapState {
    uint32_t origin = 0x18000;
    uint32_t end = 0xA0000;
    uint32_t top = 0x18000;      // HeapPtr: everything from here to `end` is free
    std::vector<HeapBlock> free; // freed blocks below `top`, by address, never adjacent
    bool operator==(const HeapState&) const = default;
};

inline HeapState Heap;
inline RegisteredState HeapStart{PlainState<Heap>("Heap", StateOwner::Machine)};

void ResetHeap(uint32_t origin, uint32_t sizeBytes);

FarPtr GetMem(uint32_t size);              // run-time error 203 when it cannot be met
void FreeMem(FarPtr block, uint32_t size); // run-time error 204 for a block not allocated
uint32_t MaxAvail();
uint32_t MemAvail();
