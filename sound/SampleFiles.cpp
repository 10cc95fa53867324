/*
 * Loads sample files into far memory, gives that memory back, and steps from block to block inside
 * it. LoadSample reads past the header, takes a region with AllocSampleMemory and fills it in
 * chunks; FreeSample must later split the region just as the allocation did. Playback moves
 * through the loaded bytes with BlockAfter and BlockLength. SampleFiles.loadedNames ties a
 * region's address to its file name until the region is freed or the address is loaded again.
 */
#include "sound/SampleFiles.h"

#include <algorithm>

#include "platform/Files.h"
#include "platform/Heap.h"

namespace {

void ReadInto(FileVar& f, FarPtr dest, uint32_t remaining) {
    // A read is at most 64000 bytes, within BlockRead's 16-bit count: 150000 bytes go as 64000,
    // 64000 and 22000.
    while (remaining > 0) {
        if (remaining < SampleReadBytes) {
            BlockRead(f, dest, static_cast<uint16_t>(remaining));
            remaining = 0;
        } else {
            BlockRead(f, dest, SampleReadBytes);
            remaining -= SampleReadBytes;
            AdvancePointer(dest, SampleReadBytes);
        }
    }
}

// The file opened in one-byte records; the error is returned, not raised.
bool OpenSampleFile(FileVar& f, const std::string& name) {
    const bool checking = Files.ioChecking;
    SetIoChecking(false);
    Assign(f, name);
    Reset(f, 1);
    SetIoChecking(checking);
    return IOResult() == 0;
}

void ForgetName(FarPtr address) {
    std::erase_if(SampleFiles.loadedNames, [address](const auto& entry) { return entry.first == address; });
}

} // namespace

// The record is emptied first, so each early return leaves an empty sample. Memory it held is not
// freed here; call FreeSample before reusing a record.
void LoadSample(const std::string& name, SoundSample& sample) {
    sample = SoundSample{};
    FileVar f;
    if (!OpenSampleFile(f, name)) return;
    // A file shorter than its header fails on the header's read below.
    const auto remaining = static_cast<uint32_t>(std::max<int32_t>(FileSize(f) - int32_t{SampleHeaderBytes}, 0));
    const FarPtr scratch = GetMem(SampleHeaderBytes);
    BlockRead(f, scratch, SampleHeaderBytes);
    FarPtr address;
    if (!AllocSampleMemory(address, remaining)) {
        Close(f);
        FreeMem(scratch, SampleHeaderBytes);
        return;
    }
    ReadInto(f, address, remaining);
    Close(f);
    FreeMem(scratch, SampleHeaderBytes);
    sample = SoundSample{address, remaining};
    if (!address.IsNil()) {
        ForgetName(address);
        SampleFiles.loadedNames.emplace_back(address, name);
    }
}

bool AllocSampleMemory(FarPtr& address, uint32_t n) {
    if (n > MaxAvail()) {
        address = Nil;
        return false;
    }
    if (n < SamplePieceBytes) {
        address = GetMem(n);
        return true;
    }
    // Consecutive pieces of 65535 bytes take 64 KB each, so they make one region.
    address = GetMem(SamplePieceBytes);
    n -= SamplePieceBytes;
    // For 200000 bytes the pieces are 65535 three times and then 3395. Only the first address is
    // kept, so FreeSample has to find the others by arithmetic.
    while (n > SamplePieceBytes) {
        GetMem(SamplePieceBytes);
        n -= SamplePieceBytes;
    }
    GetMem(n);
    return true;
}

void FreeSample(SoundSample& sample) {
    uint32_t n = sample.length;
    FarPtr p = sample.address;
    if (n == 0) return;
    ForgetName(p);
    sample = SoundSample{};
    if (n < SamplePieceBytes) {
        FreeMem(p, n);
        return;
    }
    do {
        FreeMem(p, SamplePieceBytes);
        n -= SamplePieceBytes;
        p.segment = static_cast<uint16_t>(p.segment + 0x1000); // the next piece, 64 KB on
    } while (n > SamplePieceBytes);
    FreeMem(p, n);
}

uint32_t LinearAddress(FarPtr p) { return p.Linear(); }

void AdvancePointer(FarPtr& p, uint16_t n) {
    // The sum must fit 16 bits, which an offset below 16 and n up to 64000 ensure: offset 10 plus
    // 64000 gives 64010, so the segment rises by 4000 and the offset is 10 again.
    p.offset = static_cast<uint16_t>(p.offset + n);
    if (p.offset > 15) {
        p.segment = static_cast<uint16_t>(p.segment + p.offset / 16);
        p.offset = static_cast<uint16_t>(p.offset % 16);
    }
}

uint32_t BlockLength(FarPtr block) {
    const uint32_t at = LinearAddress(block);
    return PeekByte(at + 1) | (uint32_t{PeekByte(at + 2)} << 8) | (uint32_t{PeekByte(at + 3)} << 16);
}

FarPtr BlockAfter(FarPtr block) {
    if (PeekByte(LinearAddress(block)) == 0) return Nil;
    // The length has 24 bits and a step only 16, so a long block is crossed in several steps.
    uint32_t size = BlockLength(block) + 4;
    FarPtr p = block;
    while (size > 0) {
        const auto step = static_cast<uint16_t>(std::min<uint32_t>(size, SampleReadBytes));
        AdvancePointer(p, step);
        size -= step;
    }
    return p;
}

std::string SampleFileName(FarPtr address) {
    for (const auto& [at, name] : SampleFiles.loadedNames)
        if (at == address) return name;
    return {};
}
