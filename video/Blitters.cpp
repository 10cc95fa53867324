// The six blitters. Every one walks the frame row by row, left to right, with the pixel
// index advancing over every position, drawn or not. Positions off the page are dropped
// by all of them, so a stray frame can spoil no memory beyond its page.
#include <algorithm>
#include <cstring>

#include "platform/Vga.h"
#include "video/Sprites.h"

namespace {

struct Span {
    int32_t begin = 0; // first frame row or column used
    int32_t end = 0;   // one past the last
};

// The frame's rows or columns whose page position lies in [low, high].
Span Visible(int32_t origin, int32_t size, int32_t low, int32_t high) {
    return Span{std::max<int32_t>(0, low - origin), std::min<int32_t>(size, high - origin + 1)};
}

// Calls row(source, pageOffset, count) for each row's run of positions that lie in the
// given bounds (inclusive) and on the page, walking a `width` x `height` frame.
template <typename Row>
void WalkRows(int16_t x, int16_t y, FarPtr pixels, int32_t width, int32_t height, ClipRectangle bounds, Row row) {
    const Span rows =
        Visible(y, height, std::max<int32_t>(bounds.top, 0), std::min<int32_t>(bounds.bottom, ScreenHeight - 1));
    const Span cols =
        Visible(x, width, std::max<int32_t>(bounds.left, 0), std::min<int32_t>(bounds.right, ScreenWidth - 1));
    if (rows.begin >= rows.end || cols.begin >= cols.end) return;
    const uint32_t pixelBase = pixels.Linear();
    const uint32_t count = static_cast<uint32_t>(cols.end - cols.begin);
    for (int32_t r = rows.begin; r < rows.end; ++r) {
        const uint32_t k = static_cast<uint32_t>(r) * static_cast<uint32_t>(width) + static_cast<uint32_t>(cols.begin);
        // At most 320 bytes from anywhere in memory: inside the array.
        const uint8_t* source = MemoryAt(pixelBase + k);
        row(source, static_cast<uint32_t>((y + r) * ScreenWidth + x + cols.begin), count);
    }
}

// Calls op(pixel, pageOffset) for each non-zero pixel of the walk inside the bounds.
template <typename Op>
void Walk(int16_t x, int16_t y, const SpriteFrame& frame, int32_t width, int32_t height, ClipRectangle bounds, Op op) {
    WalkRows(x, y, frame.pixels, width, height, bounds, [&op](const uint8_t* source, uint32_t offset, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
            if (source[i] != 0) op(source[i], offset + i);
    });
}

constexpr ClipRectangle WholePage{0, ScreenWidth - 1, 0, ScreenHeight - 1};

uint8_t* PageBytesOf(PageHandle page) { return MemoryAt(PageAddress(page)); }

} // namespace

// Counts with the low 8 bits of width and height, as the game's tight loop does.
void DrawSprite(int16_t x, int16_t y, const SpriteFrame& frame, PageHandle page) {
    uint8_t* dest = PageBytesOf(page);
    Walk(x, y, frame, frame.width & 0xFF, frame.height & 0xFF, WholePage,
         [dest](uint8_t p, uint32_t offset) { dest[offset] = p; });
}

void DrawSpriteClipped(int16_t x, int16_t y, const SpriteFrame& frame, PageHandle page) {
    uint8_t* dest = PageBytesOf(page);
    Walk(x, y, frame, frame.width, frame.height, Video.ClipRect,
         [dest](uint8_t p, uint32_t offset) { dest[offset] = p; });
}

// Whole rows, zeros included.
void DrawSpriteOpaque(int16_t x, int16_t y, const SpriteFrame& frame, PageHandle page) {
    const uint32_t dest = PageAddress(page);
    WalkRows(x, y, frame.pixels, frame.width, frame.height, WholePage,
             [dest](const uint8_t* source, uint32_t offset, uint32_t count) {
                 std::memmove(MemoryAt(dest + offset), source, count);
             });
}

void StampSpriteInSet(int16_t x, int16_t y, uint8_t colour, const ColourSet& colourSet, const SpriteFrame& frame,
                      PageHandle testPage, PageHandle destPage) {
    const uint8_t* test = PageBytesOf(testPage);
    uint8_t* dest = PageBytesOf(destPage);
    Walk(x, y, frame, frame.width, frame.height, Video.ClipRect, [&](uint8_t, uint32_t offset) {
        if (colourSet.Contains(test[offset])) dest[offset] = colour;
    });
}

void StampSpriteInRange(int16_t x, int16_t y, uint8_t colour, uint8_t maxColour, uint8_t extraColour,
                        const SpriteFrame& frame, PageHandle testPage, PageHandle destPage) {
    const uint8_t* test = PageBytesOf(testPage);
    uint8_t* dest = PageBytesOf(destPage);
    Walk(x, y, frame, frame.width, frame.height, Video.ClipRect, [&](uint8_t, uint32_t offset) {
        const uint8_t t = test[offset];
        if (t <= maxColour || t == extraColour) dest[offset] = colour;
    });
}

void CopyThroughSpriteInSet(int16_t x, int16_t y, const ColourSet& colourSet, const SpriteFrame& frame,
                            PageHandle testPage, PageHandle sourcePage, PageHandle destPage) {
    const uint8_t* test = PageBytesOf(testPage);
    const uint8_t* source = PageBytesOf(sourcePage);
    uint8_t* dest = PageBytesOf(destPage);
    Walk(x, y, frame, frame.width, frame.height, Video.ClipRect, [&](uint8_t, uint32_t offset) {
        if (colourSet.Contains(test[offset])) dest[offset] = source[offset];
    });
}
