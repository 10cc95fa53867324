// The intro's ride as the game's animation player shows it.
#include <gtest/gtest.h>

#include "anim/AnimationFixture.h"
#include "tools/intro/Ride.h"

namespace {

const std::filesystem::path Data = PIBBETS_DATA_DIR;

using ShippedAnimation = AnimationTest;

TEST_F(ShippedAnimation, TheRideHasFortyFramesOrMoreEachWithinThePlayersBuffer) {
    const std::vector<uint8_t> file = ReadBytes(Data / "achtbaan.gfx");
    ASSERT_GT(file.size(), FliHeaderBytes);
    EXPECT_EQ(file[4] | (file[5] << 8), FliMagic);
    const int frames = file[6] | (file[7] << 8);
    EXPECT_GE(frames, 40);
    const std::vector<size_t> at = FrameOffsets(file);
    ASSERT_EQ(at.size(), static_cast<size_t>(frames) + 2);  // and the closing frame
    EXPECT_EQ(at.back(), file.size());
    for (size_t n = 0; n + 1 < at.size(); ++n)
        EXPECT_LE(at[n + 1] - at[n], FrameBufferBytes) << "frame " << n + 1;
}

TEST_F(ShippedAnimation, PlayerShowsTheDrawnFramesAndComesBackToTheFirst) {
    const std::vector<uint8_t> file = ReadBytes(Data / "achtbaan.gfx");
    const int frames = file[6] | (file[7] << 8);
    for (int n : {1, frames / 2, frames}) {
        FliFrame drawn{RenderRideFrame(static_cast<double>(n - 1) / frames), MakeRidePalette()};
        EXPECT_TRUE(ShownAfterFrame(file, static_cast<size_t>(n)) == ShownBy(drawn)) << "frame " << n;
    }
    FliFrame first{RenderRideFrame(0), MakeRidePalette()};
    EXPECT_TRUE(ShownAfterFrame(file, static_cast<size_t>(frames) + 1) == ShownBy(first));
}

}  // namespace
