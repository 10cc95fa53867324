/*
 * Keeps the books for the heap's address range in Heap, outside the emulated memory itself. GetMem
 * searches the freed blocks before it raises top; FreeMem merges what comes back with its
 * neighbours and lowers top when the result reaches it.
 */
#include "platform/Heap.h"

#include <algorithm>

#include "platform/Runtime.h"

namespace {

// 1 becomes 8, 8 stays 8 and 13 becomes 16.
uint32_t Granules(uint32_t size) { return (size + 7) & ~7u; }

} // namespace

void ResetHeap(uint32_t origin, uint32_t sizeBytes) {
    Heap = HeapState{};
    Heap.origin = origin;
    Heap.top = origin;
    Heap.end = std::min<uint32_t>(origin + (sizeBytes & ~7u), VgaWindowLinear);
}

FarPtr GetMem(uint32_t size) {
    if (size == 0) return Nil;
    if (size > 0xFFFF) RunError(203);
    const uint32_t need = Granules(size);
    for (auto it = Heap.free.begin(); it != Heap.free.end(); ++it) {
        if (it->size < need) continue;
        const uint32_t start = it->start;
        it->start += need;
        it->size -= need;
        // An iterator is dead after erase, which is why start was read beforehand.
        if (it->size == 0) Heap.free.erase(it);
        return FarFromLinear(start);
    }
    if (Heap.end - Heap.top < need) RunError(203);
    const uint32_t start = Heap.top;
    Heap.top += need;
    return FarFromLinear(start);
}

// No size is stored with a block, so the caller must pass the one it requested.
void FreeMem(FarPtr block, uint32_t size) {
    if (size == 0) return;
    const uint32_t start = block.Linear();
    const uint32_t length = Granules(size);
    if (start < Heap.origin || start + length > Heap.top || (start & 7) != 0) RunError(204);
    auto next = std::lower_bound(Heap.free.begin(), Heap.free.end(), start,
                                 [](const HeapBlock& b, uint32_t s) { return b.start < s; });
    // Overlap with the free block on either side means some of these bytes are already free.
    if (next != Heap.free.end() && start + length > next->start) RunError(204);
    if (next != Heap.free.begin() && std::prev(next)->start + std::prev(next)->size > start) RunError(204);
    next = Heap.free.insert(next, HeapBlock{start, length});
    if (auto after = std::next(next); after != Heap.free.end() && next->start + next->size == after->start) {
        next->size += after->size;
        Heap.free.erase(after);
    }
    if (next != Heap.free.begin()) {
        auto before = std::prev(next);
        if (before->start + before->size == next->start) {
            before->size += next->size;
            next = Heap.free.erase(next);
            next = before;
        }
    }
    // With 16 bytes free at 0x18000 and top at 0x18018, freeing 8 at 0x18010 merges to 24 bytes,
    // and top falls to 0x18000.
    if (next->start + next->size == Heap.top) {
        Heap.top = next->start;
        Heap.free.erase(next);
    }
}

// The result can exceed 65535, the most a single GetMem grants.
uint32_t MaxAvail() {
    uint32_t largest = Heap.end - Heap.top;
    for (const HeapBlock& b : Heap.free) largest = std::max(largest, b.size);
    return largest;
}

uint32_t MemAvail() {
    uint32_t total = Heap.end - Heap.top;
    for (const HeapBlock& b : Heap.free) total += b.size;
    return total;
}
