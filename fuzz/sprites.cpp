// A sprite set of any capacity, each frame drawn by every blitter at any position, then
// released: the heap gets back all it gave.
#include "FuzzRig.h"
#include "platform/Heap.h"
#include "video/Sprites.h"

namespace {

Bytes Input;

// Low byte first and signed, so 0xFA, 0xFF reads as -6 and sprites can start off the screen.
int16_t WordAt(const Bytes& b, size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }

void DrawAll(const SpriteFrame& frame, const Bytes& how) {
    const int16_t x = WordAt(how, 1), y = WordAt(how, 3);
    const uint8_t colour = how[5];
    ColourSet set;
    // Four input bytes repeat through the 32-byte set, so the same membership pattern returns
    // every 32 colours.
    for (size_t i = 0; i < 32; ++i) set.bits[i] = how[6 + (i % 4)];
    const PageHandle a = Video.PageTable[1], b = Video.PageTable[2], c = Video.PageTable[3];
    DrawSprite(x, y, frame, a);
    DrawSpriteClipped(x, y, frame, a);
    DrawSpriteOpaque(x, y, frame, b);
    StampSpriteInSet(x, y, colour, set, frame, a, b);
    StampSpriteInRange(x, y, colour, how[10], how[11], frame, b, c);
    CopyThroughSpriteInSet(x, y, set, frame, a, b, c);
}

void Load() {
    const std::vector<Bytes> parts = SplitParts(Input.data(), Input.size(), 2);
    Bytes how = parts[0];
    how.resize(16);
    AllocPages(3);
    if (how[12] & 1) SetClipRect(1, 13, 318, 198); // the game's two clip rectangles
    else SetClipRect(0, 0, 319, 199);
    // Measured after AllocPages, so the pages, which stay allocated, do not count against the
    // sprite set.
    const uint32_t freeBefore = MemAvail();
    // Room for 1 to 40 frames, chosen independently of how many the file holds.
    SpriteSet frames(static_cast<size_t>(how[0] % 40 + 1));
    const uint16_t count = LoadSpriteSetBytes(parts[1], frames);
    // Bounded by the capacity as well as by count, so a larger count cannot index past the set.
    for (uint16_t i = 0; i < count && i < frames.size(); ++i) DrawAll(frames[i], how);
    FreeSpriteSet(frames, count);
    Require(MemAvail() == freeBefore, "a released set gives back all its memory");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FreshMachine();
    Input.assign(data, data + size);
    RunGuarded(Load);
    return 0;
}
