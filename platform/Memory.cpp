#include "platform/Memory.h"

#include <memory>

void ResetMemory() {
    static std::unique_ptr<MemoryState> storage = std::make_unique<MemoryState>();
    MemoryBlock = storage.get();
    std::memset(MemoryBlock->bytes, 0, sizeof MemoryBlock->bytes);
}

StateCheck CopyOfMemory() {
    auto copy = std::make_shared<MemoryState>(*MemoryBlock);
    return [copy] { return std::memcmp(copy->bytes, MemoryBlock->bytes, sizeof copy->bytes) == 0; };
}

StateRestore SaveOfMemory() {
    auto copy = std::make_shared<MemoryState>(*MemoryBlock);
    return [copy] { *MemoryBlock = *copy; };
}
