// The content compiler's text sources: what each notation means and how mistakes are named.
#include <filesystem>
#include <fstream>

#include "Fixture.h"

#include "tools/content/Font.h"
#include "tools/content/Recipe.h"
#include "tools/content/Source.h"
#include "tools/content/SpriteSource.h"

namespace {

namespace fs = std::filesystem;

class ContentSourcesTest : public MachineTest {
  protected:
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // path is returned and a reader can take the call as its argument. Writing the same name again
    // replaces the old text.
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(folder / name) << text;
        return folder / name;
    }
};

TEST_F(ContentSourcesTest, RampsSpreadTheirStopsAndRangesNameTheirSteps) {
    // The ramp takes five indexes from 10, so it ends at 14. Colours are stored flat, three per
    // index: index 10 starts at 30 and index 14 at 42.
    const GamePaletteSource p = ReadPaletteSource(Write("p.txt", "colour black 0 0 0 0\nramp g 10 5 0 0 0 40 20 60\n"));
    EXPECT_EQ(p.colours[30], 0);
    EXPECT_EQ((std::vector<int>{p.colours[42], p.colours[43], p.colours[44]}), (std::vector<int>{40, 20, 60}));
    EXPECT_EQ(p.colours[12 * 3], 20); // halfway
    EXPECT_EQ(p.Colour("g.3"), 13);
    EXPECT_EQ(p.Colour("g.9"), 14); // steps past the end stay on the ramp
    EXPECT_EQ(p.Range("g.1-3").first, 11);
    EXPECT_EQ(p.Range("g.1-3").count, 3);
    // Ten steps from 250 would reach index 259, past the last one, 255.
    EXPECT_THROW(ReadPaletteSource(Write("bad.txt", "ramp g 250 10 0 0 0\n")), ContentError);
}

TEST_F(ContentSourcesTest, FramesLayHeadgearAndTheirOwnPixelsOverTheirBaseAndMirror) {
    Write("palette.txt", "colour black 0 0 0 0\ncolour a 1 1 1 1\ncolour b 2 2 2 2\ncolour c 3 3 3 3\n");
    const GamePaletteSource palette = ReadPaletteSource(folder / "palette.txt");
    Write("body.txt", "legend\na a\nb b\n\nframe body head 0 1\naaa\na..\n");
    // The include is resolved by name, so body.txt must already be written. The frame line's "head
    // 0 1" puts the headgear at column 0, row 1, where its only pixel, c, lands in the last column
    // of the second row.
    const SpriteBook book =
        ReadSpriteBook(Write("kind.txt", "include body.txt\nlegend\nc c\n\nheadgear\n..c\n\n"
                                         "frame act base body\n.b.\n...\n\nset k.spr\nbody body> act\n"));
    ASSERT_EQ(book.sets.size(), 1u);
    const std::vector<Image> frames = BuildSpriteSet(book, book.sets[0], palette);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].pixels, (std::vector<uint8_t>{1, 1, 1, 1, 0, 3})); // headgear one row down
    // The mirrored frame flips the finished picture, headgear included: the second row 1 0 3
    // becomes 3 0 1.
    EXPECT_EQ(frames[1].pixels, (std::vector<uint8_t>{1, 1, 1, 3, 0, 1}));
    EXPECT_EQ(frames[2].pixels, (std::vector<uint8_t>{1, 2, 1, 1, 0, 0})); // a base brings no headgear
    SpriteBook broken = book;
    // The symbol is still used by frame act, so the gap in the legend shows up when the set is
    // built.
    broken.legend.erase('b');
    EXPECT_THROW(BuildSpriteSet(broken, broken.sets[0], palette), ContentError);
}

TEST_F(ContentSourcesTest, TextIsSetGlyphByGlyphOneColumnApart) {
    const Font font = ReadFont(Write("font.txt", "glyph I\n#\n#\n\nglyph space\n..\n\nglyph ë\n#.#\n"));
    EXPECT_EQ(font.Measure(U"I I"), 1 + 1 + 2 + 1 + 1);
    // Two one-column glyphs and the gap measure 3, doubled to 6 by the scale. The flag in the next
    // check adds two columns to the unscaled 3.
    EXPECT_EQ(font.Render(U"II", 2, false).width, 6);
    EXPECT_EQ(font.Render(U"II", 1, true).width, 5);
    // Two bytes in UTF-8 but one character, so it has to match a single glyph three columns wide.
    EXPECT_EQ(font.Measure(FromUtf8("ë")), 3);
    EXPECT_THROW(font.Measure(U"X"), ContentError);
}

TEST_F(ContentSourcesTest, RecipeMistakesNameTheFileAndLine) {
    ContentLibrary library;
    library.palette = ReadPaletteSource(Write("p.txt", "colour black 0 0 0 0\nramp g 1 4 0 0 0 63 63 63\n"));
    const fs::path good = Write("good.txt", "file good.gfx\nrect 0 0 2 1 g.3\n");
    EXPECT_EQ(RecipeTarget(good), "good.gfx");
    const Image image = PaintRecipe(good, library);
    EXPECT_EQ(image.width, 320);
    // Ramp g starts at index 1, so g.3 is 4. The rectangle is two wide and covers columns 0 and 1,
    // leaving column 2 at 0.
    EXPECT_EQ(image.At(1, 0), 4);
    EXPECT_EQ(image.At(2, 0), 0);
    for (const char* bad : {"smudge 1 2", "terrain cheese 0 0 20 16"}) {
        try {
            PaintRecipe(Write("bad.txt", std::string("file bad.gfx\n\n") + bad + "\n"), library);
            // Without this, a recipe that is wrongly accepted would pass unnoticed. It does not
            // end the test, so the other mistake is still tried.
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("bad.txt:3"), std::string::npos) << e.what();
        }
    }
}

} // namespace
