/*
 * Builds small PCX files in memory, feeds them to the picture loaders and reads the resulting page
 * bytes and palette back. Build turns a Pcx description into file bytes; the fixture's Load writes
 * these to the data folder and calls LoadPicture on page 1. Pages start filled with 0xEE and the
 * palette with 0x11, so a byte that still holds its filler was not written. The later tests cover
 * damaged files, the entry point that takes bytes directly, and separate palette files.
 */
#include "video/Pictures.h"

#include "Fixture.h"
#include "platform/Files.h"
#include "platform/Runtime.h"

namespace {

// The tests fill this by position, as in {1, 1, {1}, 12, 4}, so the order of the fields is part of
// its use: size, encoded data, marker, bits per pixel, palette fill.
struct Pcx {
    uint16_t width = 1;
    uint16_t height = 1;
    std::vector<uint8_t> data;
    uint8_t marker = 12;
    uint8_t bitsPerPixel = 8;
    uint8_t paletteFill = 0x80; // every tail byte
};

std::vector<uint8_t> Build(const Pcx& p) {
    std::vector<uint8_t> file;
    file.reserve(128 + p.data.size() + 769);
    file.resize(128);
    file[0] = 10;
    file[1] = 5;
    file[2] = 1;
    file[3] = p.bitsPerPixel;
    file[4] = 2; // Xmin = 2, Ymin = 3: the size is taken from the differences
    file[6] = 3;
    // The maxima are inclusive, so width = Xmax - Xmin + 1. With Xmin = 2 a width of 320 gives
    // Xmax = 321, stored low byte first as 0x41, 0x01; with Ymin = 3 a height of 200 gives Ymax =
    // 202.
    const uint16_t xMax = static_cast<uint16_t>(p.width + 1), yMax = static_cast<uint16_t>(p.height + 2);
    file[8] = static_cast<uint8_t>(xMax);
    file[9] = static_cast<uint8_t>(xMax >> 8);
    file[10] = static_cast<uint8_t>(yMax);
    file[11] = static_cast<uint8_t>(yMax >> 8);
    file.insert(file.end(), p.data.begin(), p.data.end());
    // The marker and the 768 colour bytes form the 769-byte tail, which has to be the last thing
    // in the file.
    file.push_back(p.marker);
    file.insert(file.end(), 768, p.paletteFill);
    return file;
}

class PicturesTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        AllocPages(2);
        // Expected pixels must differ from 0xEE, or a drawn byte could not be told from an
        // untouched one.
        FillPage(0xEE, Page());
        FillPage(0xEE, Video.PageTable[2]); // lies right after page 1
        palette.fill(0x11);
    }
    PageHandle Page() const { return Video.PageTable[1]; }
    // There is no range check: x = 320 reads the first byte of the next row.
    uint8_t At(int x, int y) const { return PeekByte(PageAddress(Page()) + static_cast<uint32_t>(y * 320 + x)); }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        WriteBytes(folder / "data" / name, bytes);
    }
    void Load(const Pcx& p, int16_t x = 0, int16_t y = 0) {
        Write("p.gfx", Build(p));
        LoadPicture(x, y, "p.gfx", palette, Page());
    }
    bool PageUntouched(PageHandle page) const {
        for (uint32_t i = 0; i < 64000; ++i)
            if (PeekByte(PageAddress(page) + i) != 0xEE) return false;
        return true;
    }
    Palette palette{};
};

TEST_F(PicturesTest, DecodesRunsAndPixelsLineByLine) {
    struct Case {
        const char* what;
        Pcx pcx;
        std::vector<std::vector<uint8_t>> rows; // expected, one byte past the width included
    };
    // A byte with its two top bits set is a count in the low six bits, followed by the value:
    // 0xC3, 7 gives three 7s and 0xFF, 3 gives 63 threes. Smaller bytes stand for themselves. A
    // value after a count is taken as it is, so 0xC4, 0xBF gives four 0xBF.
    const Case cases[] = {
        {"literal pixels", {3, 2, {1, 2, 3, 4, 5, 6}}, {{1, 2, 3, 0xEE}, {4, 5, 6, 0xEE}}},
        {"runs", {4, 2, {0xC3, 7, 8, 0xC4, 0xBF}}, {{7, 7, 7, 8, 0xEE}, {0xBF, 0xBF, 0xBF, 0xBF, 0xEE}}},
        {"a run ends the narrow line", {3, 2, {1, 0xC2, 9, 0xC3, 4}}, {{1, 9, 9, 0xEE}, {4, 4, 4, 0xEE}}},
        {"count 0 is skipped", {2, 1, {0xC0, 5, 6}}, {{5, 6, 0xEE}}},
        {"a run of 63", {63, 1, {0xFF, 3}}, {std::vector<uint8_t>(63, 3)}},
    };
    for (const Case& c : cases) {
        FillPage(0xEE, Page());
        Load(c.pcx);
        for (size_t r = 0; r < c.rows.size(); ++r)
            for (size_t x = 0; x < c.rows[r].size(); ++x)
                EXPECT_EQ(At(static_cast<int>(x), static_cast<int>(r)), c.rows[r][x])
                    << c.what << " at " << x << "," << r;
        // The row below the picture must still be filler, which shows that decoding stopped at the
        // height.
        EXPECT_EQ(At(0, static_cast<int>(c.rows.size())), 0xEE) << c.what;
    }
}

TEST_F(PicturesTest, RunContinuesAcrossTheBlockBoundary) {
    Pcx p{320, 8, {}};
    p.data.assign(2047, 1); // 6 rows and 127 pixels; the count byte ends the first block
    p.data.push_back(0xC5);
    p.data.push_back(9);
    // 2047 single pixels and a run of five make 2052 of the 320 x 8 = 2560 pixels; the rest is
    // filled with 2. A run broken at the block boundary would shift these and show at column 132.
    p.data.insert(p.data.end(), 2560 - 2052, 2);
    Load(p);
    EXPECT_EQ(At(126, 6), 1);
    for (int x = 127; x < 132; ++x) EXPECT_EQ(At(x, 6), 9) << x;
    EXPECT_EQ(At(132, 6), 2);
    EXPECT_EQ(At(319, 7), 2);
}

TEST_F(PicturesTest, CutsAtTheRightAndBottomEdges) {
    // 322 x 203 at column 5: each row is 300 pixels of its own colour, then 22 of colour 99.
    Pcx p{322, 203, {}};
    for (int r = 0; r < 203; ++r) {
        // 0xFC is a run of 60, so five of them give the 300 pixels; 0xD6 below is a run of 22.
        for (int n = 0; n < 5; ++n) p.data.insert(p.data.end(), {0xFC, static_cast<uint8_t>(r % 50 + 1)});
        p.data.insert(p.data.end(), {0xD6, 99});
    }
    // From column 5 the first 300 pixels cover columns 5 to 304 and 15 of the 22 others reach
    // column 319. The last 7 of each row and rows 200 to 202 have to be decoded but not drawn.
    Load(p, 5, 0);
    for (int r = 0; r < 200; ++r) {
        ASSERT_EQ(At(4, r), 0xEE) << r;
        ASSERT_EQ(At(5, r), r % 50 + 1) << r;
        ASSERT_EQ(At(304, r), r % 50 + 1) << r;
        ASSERT_EQ(At(319, r), 99) << r;
    }
    // Row 200 would begin at offset 64000, the first byte of the next page.
    EXPECT_TRUE(PageUntouched(Video.PageTable[2]));
    // The fill 0x80 shifted right by two is 0x20, so the tail was still found after the cut rows.
    EXPECT_EQ(palette[0], 0x20);
}

TEST_F(PicturesTest, OverlayKeepsThePageUnderColourZero) {
    Pcx p{4, 1, {0, 3, 0xC2, 0}};
    Write("o.gfx", Build(p));
    OverlayPicture(0, 0, "o.gfx", palette, Page());
    EXPECT_EQ(At(0, 0), 0xEE);
    EXPECT_EQ(At(1, 0), 3);
    EXPECT_EQ(At(2, 0), 0xEE);
    EXPECT_EQ(At(3, 0), 0xEE);

    Pcx zeros{320, 200, {}};
    // 1600 runs of 40 zeros make 64000 pixels, a whole page of colour 0. The page stays as it was,
    // yet the palette is taken: 0x40 >> 2 = 0x10.
    for (int run = 0; run < 1600; ++run) zeros.data.insert(zeros.data.end(), {0xC0 | 40, 0});
    zeros.paletteFill = 0x40;
    Write("z.gfx", Build(zeros));
    FillPage(0xEE, Page());
    OverlayPicture(0, 0, "z.gfx", palette, Page());
    EXPECT_TRUE(PageUntouched(Page()));
    EXPECT_EQ(palette[767], 0x10);
}

TEST_F(PicturesTest, PaletteTailIsShiftedOnlyAfterMarker12) {
    // The tail holds 8-bit components and the palette 6-bit ones, so 0xFC becomes 63. With marker
    // 11 below, 0x2A arrives unshifted.
    Load(Pcx{1, 1, {1}, 12, 8, 0xFC});
    EXPECT_EQ(palette[0], 63);
    EXPECT_EQ(palette[767], 63);
    Load(Pcx{1, 1, {1}, 11, 8, 0x2A});
    EXPECT_EQ(palette[0], 0x2A);
    EXPECT_EQ(palette[767], 0x2A);
}

TEST_F(PicturesTest, MissingOrForeignFilesChangeNothing) {
    const Palette before = palette;
    testing::internal::CaptureStdout();
    LoadPicture(0, 0, "absent.gfx", palette, Page());
    std::vector<uint8_t> notPcx = Build(Pcx{1, 1, {1}});
    notPcx[0] = 11;
    Write("a.gfx", notPcx);
    LoadPicture(0, 0, "a.gfx", palette, Page());
    // The third refusal: a proper first byte, but 4 bits per pixel instead of 8.
    Load(Pcx{1, 1, {1}, 12, 4});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(PageUntouched(Page()));
    EXPECT_EQ(palette, before);
}

TEST_F(PicturesTest, ShortFileStopsAtTheFailedRead) {
    // Header and a little pixel data, but no room for the 769-byte palette tail.
    std::vector<uint8_t> file = Build(Pcx{4, 4, {5, 6, 7}});
    // 131 bytes are the 128-byte header and the three pixels 5, 6, 7, one short of the first row.
    file.resize(131);
    Write("s.gfx", file);
    EXPECT_THROW(LoadPicture(0, 0, "s.gfx", palette, Page()), HaltSignal);
    EXPECT_EQ(Runtime.exitCode, 100);
    EXPECT_EQ(At(2, 0), 7); // decoded up to the end of the file before the tail read failed
    EXPECT_EQ(At(3, 0), 0xEE);

    file.resize(60); // not even a header
    Write("h.gfx", file);
    EXPECT_THROW(LoadPicture(0, 0, "h.gfx", palette, Page()), HaltSignal);
    EXPECT_EQ(Runtime.exitCode, 100);
}

TEST_F(PicturesTest, BytesEntryPointReadsLikeTheFile) {
    // The last argument selects overlay drawing: the 0 at column 318 leaves the filler in place.
    ReadPictureBytes(Build(Pcx{2, 1, {0, 4}}), 318, 199, palette, Page(), true);
    EXPECT_EQ(At(318, 199), 0xEE);
    EXPECT_EQ(At(319, 199), 4);
    // At -1, -1 just the lower right 2 x 2 pixels of the 3 x 3 picture are on the page.
    ReadPictureBytes(Build(Pcx{3, 3, {0xC3, 8, 0xC3, 8, 0xC3, 8}}), -1, -1, palette, Page(), false);
    EXPECT_EQ(At(0, 0), 8);
    EXPECT_EQ(At(1, 1), 8);
    EXPECT_EQ(At(2, 0), 0xEE);
    // Column -1 of row 1 has the same address as column 319 of row 0, so a missing cut on the left
    // would show here.
    EXPECT_EQ(At(319, 0), 0xEE);
}

TEST_F(PicturesTest, PaletteFile) {
    // The file is longer than the 768 bytes of a palette; the surplus is ignored without a BEL.
    // Values below 64 are taken unshifted.
    std::vector<uint8_t> file(800);
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i % 64);
    Write("Pibbets.pal", file);
    testing::internal::CaptureStdout();
    LoadPaletteFile("Pibbets.pal", palette);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(palette[767], 767 % 64);

    // A short file: a BEL, and the colours it holds are taken; an absent one: a BEL alone.
    palette.fill(0x11);
    file.resize(700);
    Write("short.pal", file);
    testing::internal::CaptureStdout();
    LoadPaletteFile("short.pal", palette);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\a");
    EXPECT_TRUE(std::equal(file.begin(), file.end(), palette.begin()));
    EXPECT_EQ(palette[700], 0x11);
    EXPECT_EQ(palette[767], 0x11);
    const Palette before = palette;
    testing::internal::CaptureStdout();
    LoadPaletteFile("absent.pal", palette);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\a");
    EXPECT_EQ(palette, before);
    // The failed open must not leave an I/O error pending for the next caller that asks.
    EXPECT_EQ(IOResult(), 0);
}

} // namespace
