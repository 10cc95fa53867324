/*
 * Draws small hand-made frames on four pages and reads single bytes back, then loads sprite sets
 * from files and byte vectors. Each page starts as 0xEE, so ChangedBytes counts what a blitter
 * wrote and catches stray writes that single checks would miss. Frame puts pixels on the emulated
 * heap, where the blitters expect them. Record and Join build sprite files for the loader tests,
 * which also look at block sizes, returned counts and the BEL on output.
 */
#include "video/Sprites.h"

#include "Fixture.h"
#include "platform/Heap.h"
#include "platform/Runtime.h"

namespace {

class SpritesTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        AllocPages(4);
        for (int i = 1; i <= 4; ++i) FillPage(0xEE, Video.PageTable[i]);
        // The pixel at column c, row r holds 3 * r + c + 1, so a value read from the page tells
        // which part of the frame was drawn.
        nine = Frame(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    }
    static PageHandle Page(int i) { return Video.PageTable[static_cast<size_t>(i)]; }
    static uint8_t At(int page, int x, int y) {
        return PeekByte(PageAddress(Page(page)) + static_cast<uint32_t>(y * 320 + x));
    }
    static void Set(int page, int x, int y, uint8_t v) {
        PokeByte(PageAddress(Page(page)) + static_cast<uint32_t>(y * 320 + x), v);
    }
    // The block is exactly as large as the pixel vector, so callers must pass width * height
    // values, row by row.
    static SpriteFrame Frame(uint16_t width, uint16_t height, const std::vector<uint8_t>& pixels) {
        SpriteFrame f{width, height, 0, GetMem(static_cast<uint32_t>(pixels.size())),
                      static_cast<uint16_t>(pixels.size())};
        CopyToMemory(f.pixels.Linear(), pixels.data(), static_cast<uint32_t>(pixels.size()));
        return f;
    }
    static uint32_t ChangedBytes(int page) {
        uint32_t n = 0;
        // A pixel drawn with value 0xEE would not be counted, so the frames avoid that colour.
        for (uint32_t i = 0; i < 64000; ++i) n += PeekByte(PageAddress(Page(page)) + i) != 0xEE;
        return n;
    }
    SpriteFrame nine;
};

TEST_F(SpritesTest, ClippedDrawShowsTheRightPixelsAtEachEdge) {
    // Both corners belong to the rectangle: column 20 and row 20 are drawn, 21 is not.
    SetClipRect(10, 10, 20, 20);
    struct Case {
        const char* edge;
        int16_t x, y;
        std::vector<std::array<int, 3>> expected; // page x, y, value (0xEE: untouched)
    };
    // At x = 9 the frame loses its first column, so column 10 shows 2, the second value of the top
    // row. At y = 9 it loses its first row, so row 10 begins with 4.
    const Case cases[] = {
        {"left", 9, 12, {{9, 12, 0xEE}, {10, 12, 2}, {11, 12, 3}, {10, 14, 8}}},
        {"right", 19, 12, {{19, 12, 1}, {20, 12, 2}, {21, 12, 0xEE}, {20, 14, 8}}},
        {"top", 12, 9, {{12, 9, 0xEE}, {12, 10, 4}, {14, 11, 9}}},
        {"bottom", 12, 19, {{12, 19, 1}, {14, 20, 6}, {12, 21, 0xEE}}},
        {"outside", 30, 30, {}},
    };
    for (const Case& c : cases) {
        FillPage(0xEE, Page(1));
        DrawSpriteClipped(c.x, c.y, nine, Page(1));
        for (const auto& [x, y, v] : c.expected) EXPECT_EQ(At(1, x, y), v) << c.edge << " " << x << "," << y;
        EXPECT_EQ(ChangedBytes(1), c.expected.empty() ? 0u : 6u) << c.edge; // two rows or columns of three
    }
    // The frame at 12, 12 lies between the swapped edges; an empty rectangle must draw nothing
    // rather than be put in order.
    SetClipRect(20, 10, 10, 20); // left beyond right
    FillPage(0xEE, Page(1));
    DrawSpriteClipped(12, 12, nine, Page(1));
    EXPECT_EQ(ChangedBytes(1), 0u);
}

TEST_F(SpritesTest, ImageBlittersAndTransparency) {
    const SpriteFrame holes = Frame(2, 2, {0, 7, 8, 0});
    DrawSprite(5, 5, holes, Page(1));
    EXPECT_EQ(At(1, 5, 5), 0xEE);
    EXPECT_EQ(At(1, 6, 5), 7);
    EXPECT_EQ(At(1, 5, 6), 8);
    DrawSpriteOpaque(5, 5, holes, Page(2));
    EXPECT_EQ(At(2, 5, 5), 0);
    EXPECT_EQ(At(2, 6, 6), 0);
    EXPECT_EQ(At(2, 6, 5), 7);
    // Four changed bytes: the opaque blitter writes the zeros too.
    EXPECT_EQ(ChangedBytes(2), 4u);
    // The unclipped ones ignore ClipRect but never run off the page or into the next row.
    SetClipRect(100, 100, 100, 100);
    DrawSprite(318, 199, nine, Page(3));
    DrawSpriteOpaque(-1, -1, nine, Page(3));
    EXPECT_EQ(At(3, 318, 199), 1);
    EXPECT_EQ(At(3, 319, 199), 2);
    EXPECT_EQ(At(3, 0, 0), 5);
    EXPECT_EQ(At(3, 1, 1), 9);
    // The first call leaves two pixels of its top row on the page, the second the lower right 2 x
    // 2: 2 + 4 = 6.
    EXPECT_EQ(ChangedBytes(3), 6u);
    EXPECT_EQ(ChangedBytes(4), 0u);
}

TEST_F(SpritesTest, StampPaintsTheShapeWhereTheTestPageIsInTheSet) {
    const SpriteFrame shape = Frame(3, 1, {1, 0, 1});
    ColourSet none;
    // The first page is tested against the set and the second is painted. With an empty set no
    // pixel qualifies.
    StampSpriteInSet(0, 0, 42, none, shape, Page(1), Page(2));
    EXPECT_EQ(ChangedBytes(2), 0u);

    ColourSet all;
    for (int c = 0; c < 256; ++c) all.Add(static_cast<uint8_t>(c));
    SetClipRect(1, 0, 319, 199);
    StampSpriteInSet(0, 0, 42, all, shape, Page(1), Page(2));
    EXPECT_EQ(At(2, 0, 0), 0xEE); // outside ClipRect
    EXPECT_EQ(At(2, 1, 0), 0xEE); // transparent in the frame
    EXPECT_EQ(At(2, 2, 0), 42);

    // The terrain is stamped with itself as the test page.
    ColourSet some;
    some.Add(3);
    Set(3, 10, 0, 3);
    Set(3, 12, 0, 4);
    // Test and paint are the same page, so each pixel has to be tested before it is overwritten.
    // Column 10 holds 3 and becomes 0; column 12 holds 4, which is not in the set, and stays.
    StampSpriteInSet(10, 0, 0, some, shape, Page(3), Page(3));
    EXPECT_EQ(At(3, 10, 0), 0);
    EXPECT_EQ(At(3, 12, 0), 4);
}

TEST_F(SpritesTest, StampInRangeTakesColoursUpToTheMaximumAndTheExtra) {
    const SpriteFrame row = Frame(256, 1, std::vector<uint8_t>(256, 1));
    // Column t of the test page holds colour t, so one stamped row tries all 256 colours at once.
    for (int t = 0; t < 256; ++t) Set(1, t, 0, static_cast<uint8_t>(t));
    StampSpriteInRange(0, 0, 99, 3, 30, row, Page(1), Page(2));
    // Colours from 128 up would count as negative in a signed comparison and pass the maximum of
    // 3; they must stay unpainted.
    for (int t = 0; t < 256; ++t) EXPECT_EQ(At(2, t, 0), t <= 3 || t == 30 ? 99 : 0xEE) << t;
    StampSpriteInRange(0, 1, 99, 255, 0, row, Page(1), Page(2)); // unsigned: everything is <= 255
    EXPECT_EQ(At(2, 255, 1), 99);
}

TEST_F(SpritesTest, CopyThroughTakesTheSourcePixels) {
    const SpriteFrame shape = Frame(2, 1, {1, 1});
    ColourSet set;
    set.Add(0xEE);
    for (int x = 0; x < 2; ++x) Set(3, x, 0, static_cast<uint8_t>(50 + x));
    Set(1, 1, 0, 0); // not in the set
    // The pages are test, source and target in that order. Column 0 is 0xEE on the test page and
    // takes 50 from the source; column 1 is 0 there and is left alone.
    CopyThroughSpriteInSet(0, 0, set, shape, Page(1), Page(3), Page(2));
    EXPECT_EQ(At(2, 0, 0), 50);
    EXPECT_EQ(At(2, 1, 0), 0xEE);
    // With one page as source and target the copy must leave the pixels as they were.
    CopyThroughSpriteInSet(0, 0, set, shape, Page(1), Page(3), Page(3));
    EXPECT_EQ(At(3, 0, 0), 50);
    EXPECT_EQ(At(3, 1, 0), 51);
}

// A record is a 7-byte head (width, height, a reserved byte, S) and the pixels, with words stored
// low byte first. The pixel vector is not checked against S; the callers pass S + 1 bytes, so S =
// 3 goes with four pixels and S = -1 with none.
std::vector<uint8_t> Record(uint16_t width, uint16_t height, uint8_t reserved, int16_t s,
                            const std::vector<uint8_t>& pixels) {
    const auto w = [](uint16_t v) {
        return std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    };
    std::vector<uint8_t> r = w(width);
    for (auto v : {w(height), std::vector<uint8_t>{reserved}, w(static_cast<uint16_t>(s)), pixels})
        r.insert(r.end(), v.begin(), v.end());
    return r;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(SpritesTest, LoadsRecordsInFileOrderAndReleasesThem) {
    WriteBytes(folder / "data" / "two.spr", Join({Record(2, 2, 9, 3, {1, 2, 3, 4}), Record(1, 1, 0, -1, {})}));
    SpriteSet set(3);
    // Taken before loading, so that the comparison at the end shows that every block went back to
    // the heap.
    const uint32_t free = MemAvail();
    testing::internal::CaptureStdout();
    // The file was written as two.spr: names are matched without regard to case.
    EXPECT_EQ(LoadSpriteSet("TWO.SPR", set), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(set[0].width, 2);
    EXPECT_EQ(set[0].reserved, 9);
    EXPECT_EQ(set[0].blockSize, 5); // width + S, as the file states it
    EXPECT_EQ(PeekByte(set[0].pixels.Linear() + 3), 4);
    EXPECT_EQ(set[1].blockSize, 0);
    // The file has two records, so the third slot keeps its default value.
    EXPECT_EQ(set[2], SpriteFrame{});
    // The count covers the slot that was never loaded as well; it ends with the same 0xFFFF marks
    // as the others.
    FreeSpriteSet(set, 3);
    for (const SpriteFrame& f : set) {
        EXPECT_EQ(f.width, 0xFFFF);
        EXPECT_EQ(f.height, 0xFFFF);
        EXPECT_EQ(f.reserved, 0);
        EXPECT_TRUE(f.pixels.IsNil());
    }
    EXPECT_EQ(MemAvail(), free);
}

TEST_F(SpritesTest, BadFilesEndInOneBel) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        size_t capacity;
        uint16_t count;
        const char* output;
    };
    const std::vector<uint8_t> whole = Record(2, 1, 0, 1, {5, 6});
    std::vector<uint8_t> cut = Join({whole, whole});
    // Dropping one byte leaves the second record with one of its two pixels.
    cut.resize(cut.size() - 1);
    // A record that was begun counts even when the file ends inside it: three bytes of a head give
    // 1 and a BEL. An empty file and a file with too many records end silently, the latter at the
    // capacity.
    const Case cases[] = {
        {"zero bytes", {}, 2, 0, ""},
        {"cut short", cut, 3, 2, "\a"},
        {"cut in the record head", {2, 0, 1}, 2, 1, "\a"},
        {"more records than room", Join({whole, whole, whole}), 2, 2, ""},
    };
    for (const Case& c : cases) {
        WriteBytes(folder / "data" / "bad.spr", c.file);
        SpriteSet set(c.capacity);
        testing::internal::CaptureStdout();
        EXPECT_EQ(LoadSpriteSetBytes(c.file, set), c.count) << c.what;
        EXPECT_EQ(LoadSpriteSet("bad.spr", set), c.count) << c.what;
        // Both entry points ran under one capture, so the expected output appears twice.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.output) + c.output) << c.what;
        if (c.count == 0) { EXPECT_EQ(set[0], SpriteFrame{}) << c.what; }
    }
    SpriteSet set(2);
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadSpriteSet("absent.spr", set), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\a");
    EXPECT_EQ(set[0], SpriteFrame{});
}

TEST_F(SpritesTest, BlockHoldsEveryByteRead) {
    // width + S = 0 + 3 would be one byte short of the four pixel bytes.
    const std::vector<uint8_t> file = Join({Record(0, 4, 0, 3, {1, 2, 3, 4}), Record(1, 1, 0, 0, {7})});
    SpriteSet set(2);
    EXPECT_EQ(LoadSpriteSetBytes(file, set), 2);
    // The larger of width + S and the number of pixel bytes decides: 3 against 4 gives 4. In the
    // earlier test 2 + 3 = 5 wins over four pixels.
    EXPECT_EQ(set[0].blockSize, 4);
    EXPECT_EQ(PeekByte(set[1].pixels.Linear()), 7);
    EXPECT_EQ(PeekByte(set[0].pixels.Linear() + 3), 4); // not overwritten by the next block
}

} // namespace
