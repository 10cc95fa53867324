// The intro's ride as the game's animation player shows it.
#include <gtest/gtest.h>

#include "anim/AnimationFixture.h"
#include "tools/intro/Ride.h"

#include <fstream>
#include <sstream>

namespace {

const std::filesystem::path Data = PIBBETS_DATA_DIR;

using ShippedAnimation = AnimationTest;

TEST_F(ShippedAnimation, TheRideHasFortyFramesOrMoreEachWithinThePlayersBuffer) {
    const std::vector<uint8_t> file = ReadBytes(Data / "achtbaan.gfx");
    // The header's numbers are stored low byte first: the magic in bytes 4 and 5, the frame count
    // in 6 and 7.
    ASSERT_GT(file.size(), FliHeaderBytes);
    EXPECT_EQ(file[4] | (file[5] << 8), FliMagic);
    const int frames = file[6] | (file[7] << 8);
    EXPECT_GE(frames, 40);
    const std::vector<size_t> at = FrameOffsets(file);
    // The offsets are the start of each frame, the start of the closing frame and the end of the
    // file, so 40 frames give 42 entries. The difference of two neighbours is therefore a frame's
    // size, and the loop below measures the closing frame too.
    ASSERT_EQ(at.size(), static_cast<size_t>(frames) + 2); // and the closing frame
    EXPECT_EQ(at.back(), file.size());
    for (size_t n = 0; n + 1 < at.size(); ++n) EXPECT_LE(at[n + 1] - at[n], FrameBufferBytes) << "frame " << n + 1;
}

TEST_F(ShippedAnimation, PlayerShowsTheDrawnFramesAndComesBackToTheFirst) {
    const std::vector<uint8_t> file = ReadBytes(Data / "achtbaan.gfx");
    std::ifstream in(std::filesystem::path(PIBBETS_SOURCE_DIR) / "content/intro/achtbaan.ride");
    RideRecipe recipe = ParseRideRecipe(in);
    LetterRideCaption(recipe, ReadFont(std::filesystem::path(PIBBETS_SOURCE_DIR) / "content/font.txt"));
    const int frames = recipe.frames;
    ASSERT_EQ(file[6] | (file[7] << 8), frames);
    for (int n : {1, frames / 2, frames}) {
        // Frame n shows the ride at (n - 1) / frames of its round: of 40 frames, the first is at 0
        // and the last at 0.975. The cast keeps the division from being cut to zero.
        FliFrame drawn{RenderRideFrame(recipe, static_cast<double>(n - 1) / frames), MakeRidePalette(recipe)};
        EXPECT_TRUE(ShownAfterFrame(file, static_cast<size_t>(n)) == ShownBy(drawn)) << "frame " << n;
    }
    FliFrame first{RenderRideFrame(recipe, 0), MakeRidePalette(recipe)};
    // The frame after the last is the closing one. It must equal the first, or the picture would
    // jump when the ride repeats.
    EXPECT_TRUE(ShownAfterFrame(file, static_cast<size_t>(frames) + 1) == ShownBy(first));
}

TEST(RideRecipe, MistakesNameTheirLineAndEveryColourMustBeGiven) {
    // Lines count from 1, and 64 is the first level out of range. A missing colour belongs to no
    // line, so its message names none.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"frames 4\nwobble 3\n", "line 2: unknown setting wobble"},
        {"colour sun 64 0 0\n", "line 1: a colour level is 0..63"},
        {"colour moon 1 2 3\n", "line 1: no colour moon"},
        {"frames 4\n", "colour car not given"},
    };
    for (auto [text, message] : cases) {
        std::istringstream in(text);
        try {
            ParseRideRecipe(in);
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) { EXPECT_EQ(std::string(e.what()), message); }
    }
}

} // namespace
