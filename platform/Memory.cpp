/*
 * Owns the storage behind MemoryBlock and takes copies of it for comparing and restoring.
 * Snapshots are split into pages, and a page equal to the one in the previous snapshot is shared
 * instead of copied.
 */
#include "platform/Memory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

void ResetMemory() {
    // Allocated on the first reset only; later resets clear the same block, so its address stays
    // the same.
    static std::unique_ptr<MemoryState> storage = std::make_unique<MemoryState>();
    MemoryBlock = storage.get();
    std::memset(MemoryBlock->bytes, 0, sizeof MemoryBlock->bytes);
}

StateCheck CopyOfMemory() {
    auto copy = std::make_shared<MemoryState>(*MemoryBlock);
    // Compares with memory as it is when the check is called, guard area included.
    return [copy] { return std::memcmp(copy->bytes, MemoryBlock->bytes, sizeof copy->bytes) == 0; };
}

namespace {

constexpr size_t SavedPageBytes = 4096;
// 0x110000 bytes make 272 pages; the rounding up would cover a partial last page.
constexpr size_t SavedPages = (sizeof(MemoryState::bytes) + SavedPageBytes - 1) / SavedPageBytes;
using SavedPage = std::array<uint8_t, SavedPageBytes>;
using SavedMemory = std::vector<std::shared_ptr<const SavedPage>>;

// Snapshots a few seconds apart share the pages that did not change between them: most of
// memory holds sprites, samples and music, written once.
SavedMemory LastSaved;

} // namespace

StateRestore SaveOfMemory() {
    const uint8_t* bytes = MemoryBlock->bytes;
    LastSaved.resize(SavedPages);
    SavedMemory saved(SavedPages);
    for (size_t i = 0; i < SavedPages; ++i) {
        const size_t from = i * SavedPageBytes, n = std::min(SavedPageBytes, sizeof(MemoryState::bytes) - from);
        if (LastSaved[i] && std::memcmp(LastSaved[i]->data(), bytes + from, n) == 0) {
            saved[i] = LastSaved[i];
            continue;
        }
        auto page = std::make_shared<SavedPage>();
        std::memcpy(page->data(), bytes + from, n);
        // Pages are const once stored, so later snapshots can share them without altering earlier
        // ones.
        saved[i] = LastSaved[i] = std::move(page);
    }
    return [saved = std::move(saved)] {
        for (size_t i = 0; i < SavedPages; ++i) {
            const size_t from = i * SavedPageBytes, n = std::min(SavedPageBytes, sizeof(MemoryState::bytes) - from);
            std::memcpy(MemoryBlock->bytes + from, saved[i]->data(), n);
        }
    };
}
