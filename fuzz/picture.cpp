// A picture file read onto a page at any position, plain or as an overlay: whatever the
// file says, only that page changes.
#include <cstring>

#include "FuzzRig.h"
#include "platform/Memory.h"
#include "video/Pictures.h"

namespace {

Bytes Input;
Bytes Before;

bool OutsideUnchanged(uint32_t from, uint32_t to) {
    return std::memcmp(MemoryAt(0), Before.data(), from) == 0 &&
           std::memcmp(MemoryAt(to), Before.data() + to, MemorySize - to) == 0;
}

void Read() {
    const std::vector<Bytes> parts = SplitParts(Input.data(), Input.size(), 2);
    Bytes where = parts[0];
    where.resize(5);
    const auto x = static_cast<int16_t>(where[0] | (where[1] << 8));
    const auto y = static_cast<int16_t>(where[2] | (where[3] << 8));
    AllocPages(1);
    const uint32_t page = PageAddress(Video.PageTable[1]);
    Before.assign(MemoryAt(0), MemoryAt(0) + MemorySize);
    Palette palette{};
    ReadPictureBytes(parts[1], x, y, palette, Video.PageTable[1], (where[4] & 1) != 0);
    Require(OutsideUnchanged(page, page + PageBytes), "a picture changes only its page");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FreshMachine();
    Input.assign(data, data + size);
    RunGuarded(Read);
    return 0;
}
