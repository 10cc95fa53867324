// Sprite-set files: frame records (width, height, reserved byte, S = pixel bytes - 1,
// then S + 1 pixel bytes) one after the other up to the end of the file.
#include "video/Sprites.h"

#include "platform/Files.h"
#include "platform/Heap.h"
#include "platform/Runtime.h"

namespace {

constexpr uint16_t ReleasedSize = 0xFFFF;

struct RecordHead {
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t reserved = 0;
    int16_t lastIndex = 0; // S
};

RecordHead ReadHead(FileVar& f) {
    uint8_t bytes[7] = {};
    BlockRead(f, bytes, 7);
    return RecordHead{static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)),
                      static_cast<uint16_t>(bytes[2] | (bytes[3] << 8)), bytes[4],
                      static_cast<int16_t>(bytes[5] | (bytes[6] << 8))};
}

// The block is width + S bytes as the file states it; when that 16-bit sum is smaller
// than the S + 1 bytes read, the stored size would overrun the block, so the block is
// sized for what is read.
uint16_t BlockSizeFor(const RecordHead& head) {
    const uint16_t stated = static_cast<uint16_t>(head.width + head.lastIndex);
    if (head.lastIndex < 0) return stated;
    const uint16_t read = static_cast<uint16_t>(head.lastIndex + 1);
    return stated < read ? read : stated;
}

void ReadFrame(FileVar& f, SpriteFrame& frame) {
    const RecordHead head = ReadHead(f);
    frame.width = head.width;
    frame.height = head.height;
    frame.reserved = head.reserved;
    frame.blockSize = BlockSizeFor(head);
    frame.pixels = GetMem(frame.blockSize);
    if (head.lastIndex >= 0) BlockRead(f, frame.pixels, static_cast<uint16_t>(head.lastIndex + 1));
}

// Reads from a file already opened (or failed to open) with checking off, then closes it.
uint16_t ReadSpriteSet(FileVar& f, SpriteSet& frames) {
    uint16_t count = 0;
    // A file that could not be opened counts as ended. Records beyond the capacity are left.
    while (!Eof(f) && count < frames.size()) ReadFrame(f, frames[count++]);
    Close(f);
    if (IOResult() != 0) Write("\a");
    SetIoChecking(true);
    return count;
}

} // namespace

uint16_t LoadSpriteSet(const std::string& name, SpriteSet& frames) {
    SetIoChecking(false);
    FileVar f;
    Assign(f, name);
    Reset(f, 1);
    return ReadSpriteSet(f, frames);
}

uint16_t LoadSpriteSetBytes(const std::vector<uint8_t>& file, SpriteSet& frames) {
    SetIoChecking(false);
    FileVar f;
    OpenBytes(f, file, 1);
    return ReadSpriteSet(f, frames);
}

void FreeSpriteSet(SpriteSet& frames, uint16_t count) {
    for (size_t i = 0; i < count && i < frames.size(); ++i) {
        SpriteFrame& frame = frames[i];
        // A frame never loaded (or released already) has no block to give back.
        if (!frame.pixels.IsNil()) FreeMem(frame.pixels, frame.blockSize);
        frame.width = ReleasedSize;
        frame.height = ReleasedSize;
        frame.reserved = 0;
        frame.pixels = Nil;
    }
}
