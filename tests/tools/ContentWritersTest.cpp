// The content compiler's writers, read back through the game's own readers.
#include "tools/content/Formats.h"

#include "Fixture.h"
#include "platform/Memory.h"
#include "video/Pictures.h"
#include "video/Sprites.h"

namespace {

class ContentWritersTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        AllocPages(1);
        // A known fill shows where a reader has written outside its picture.
        FillPage(0xEE, Page());
    }
    static PageHandle Page() { return Video.PageTable[1]; }
    static uint8_t At(int x, int y) { return PeekByte(PageAddress(Page()) + static_cast<uint32_t>(y * 320 + x)); }
    static PaletteBytes Ramp() {
        PaletteBytes p{};
        // Values stay in the DAC's 0..63, and neighbouring bytes differ (0, 7, 14, ...), so
        // swapped channels or a shifted start would be noticed.
        for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>((i * 7) % 64);
        return p;
    }
};

// Long runs, values that need a count byte, single pixels and a run ending at the edge.
Image Awkward(int width, int height) {
    // The first 100 columns of a row share one value from 0xC0 up, which is longer than the 63 a
    // PCX run can count and so has to be split. From column 100 each pixel differs from the one
    // before it: in row 0 they go 20, 33, 46.
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.Put(x, y, static_cast<uint8_t>(x < 100 ? 0xC0 + y % 64 : (x * 13 + y) % 256));
    return image;
}

TEST_F(ContentWritersTest, PicturesReadBackPixelForPixelWithTheirPalette) {
    const PaletteBytes written = Ramp();
    for (const auto& [width, height] : {std::pair{320, 200}, {2, 1}, {130, 7}}) {
        // The full-screen picture of the first pass would otherwise still lie around the smaller
        // ones.
        FillPage(0xEE, Page());
        const Image image = Awkward(width, height);
        Palette palette{};
        ReadPictureBytes(EncodePcx(image, written), 0, 0, palette, Page(), false);
        EXPECT_TRUE(std::equal(palette.begin(), palette.end(), written.begin())) << width;
        int wrong = 0;
        // Mismatches are counted so that a failure gives one message instead of up to 64000.
        // Pixels outside the picture must still hold the fill.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) wrong += At(x, y) != (x < width && y < height ? image.At(x, y) : 0xEE);
        EXPECT_EQ(wrong, 0) << width << " x " << height;
    }
}

TEST_F(ContentWritersTest, PictureLinesAreNotPaddedAndOddWidthsAreRefused) {
    const std::vector<uint8_t> file = EncodePcx(Awkward(130, 7), Ramp());
    EXPECT_EQ(file[66] | (file[67] << 8), 130); // bytes per line is the width
    EXPECT_EQ(file[65], 1);
    // A PCX palette is the last 768 bytes of the file, with the marker 12 just before it.
    EXPECT_EQ(file[file.size() - 769], 12);
    EXPECT_THROW(EncodePcx(Image(131, 2), Ramp()), std::runtime_error);
}

TEST_F(ContentWritersTest, SpriteSetsReadBackFrameForFrame) {
    std::vector<Image> frames = {Awkward(11, 11), Awkward(21, 20), Awkward(4, 7), Image(1, 1, 9)};
    // One slot more than there are frames, so the count returned has to come from the file and not
    // from the size of the set.
    SpriteSet set(frames.size() + 1);
    ASSERT_EQ(LoadSpriteSetBytes(EncodeSpriteSet(frames), set), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(set[i].width, frames[i].width);
        EXPECT_EQ(set[i].height, frames[i].height);
        std::vector<uint8_t> pixels(frames[i].pixels.size());
        for (size_t k = 0; k < pixels.size(); ++k)
            pixels[k] = PeekByte(set[i].pixels.Linear() + static_cast<uint32_t>(k));
        EXPECT_EQ(pixels, frames[i].pixels) << "frame " << i;
    }
}

TEST_F(ContentWritersTest, ThePaletteFileReadsBackAsItWasWritten) {
    Palette palette{};
    ReadPaletteBytes(EncodePaletteFile(Ramp()), palette);
    // Ramp is computed afresh and gives the same bytes each time.
    const PaletteBytes expected = Ramp();
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), expected.begin()));
}

} // namespace
