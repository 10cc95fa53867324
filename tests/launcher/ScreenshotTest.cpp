/*
 * Checks the PNG pictures written from the screen's colour numbers and the VGA palette. Each test
 * builds a small screen and palette by hand, calls WriteScreenshot and looks at the returned path,
 * the decoded pixels or the error text. An empty path means failure.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Fixture.h"
#include "launcher/Png.h"
#include "launcher/Screenshot.h"
#include "platform/Vga.h"

namespace {

using ScreenshotTest = MachineTest;

TEST_F(ScreenshotTest, TwoPicturesOfOneStillScreenAreBothKept) {
    // The palette holds 256 colours of three components, each 0 to 63, so colour 1 starts at index
    // 3.
    std::vector<uint8_t> screen(ScreenBytes, 1), dac(768, 0);
    dac[3] = 63; // colour 1: full red
    const std::time_t noon = 1'800'000'000;
    std::string error;
    const auto first = WriteScreenshot(folder / "shots", screen.data(), dac.data(), true, noon, error);
    // Same pixels and same time as the first call, so only the added number can keep the names
    // apart.
    const auto second = WriteScreenshot(folder / "shots", screen.data(), dac.data(), true, noon, error);
    ASSERT_FALSE(first.empty()) << error;
    ASSERT_FALSE(second.empty()) << error;
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_EQ(first.filename().string().substr(0, 8), "pibbets-");
    EXPECT_EQ(second.filename().string().substr(second.filename().string().size() - 8), "-002.png");
}

TEST_F(ScreenshotTest, ThePictureHasTheShapeShownOrTheScreensOwn) {
    std::vector<uint8_t> screen(ScreenBytes, 0), dac(768, 0);
    screen[ScreenBytes - 1] = 2; // the last pixel, bottom right
    dac[6 + 1] = 63;             // colour 2: full green
    for (const bool shown : {true, false}) {
        std::string error;
        const auto path = WriteScreenshot(folder, screen.data(), dac.data(), shown, 0, error);
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        // Also catches a failed write, since an empty path cannot be read, and then shows its
        // error.
        ASSERT_TRUE(ReadPng(path.string(), w, h, rgb)) << error;
        EXPECT_EQ(w, shown ? ShownScreenshotWidth : ScreenWidth);
        EXPECT_EQ(h, shown ? ShownScreenshotHeight : ScreenHeight);
        // The bottom right pixel is whole: 5 x 6 in the shape shown, each of them green.
        const auto green = [&](int x, int y) { return rgb[(static_cast<size_t>(y) * w + x) * 3 + 1] == 255; };
        EXPECT_TRUE(green(w - 1, h - 1));
        if (shown) {
            // The far corner of the 5 by 6 block is still green, while one step further left or up
            // is already the neighbouring pixel. For a 320 by 200 screen such blocks make 1600 by
            // 1200.
            EXPECT_TRUE(green(w - 5, h - 6));
            EXPECT_FALSE(green(w - 6, h - 1));
            EXPECT_FALSE(green(w - 1, h - 7));
        }
    }
}

TEST_F(ScreenshotTest, AFolderThatCannotTakeThePictureIsAnError) {
    std::vector<uint8_t> screen(ScreenBytes, 0), dac(768, 0);
    // A plain file stands where the folder should be, so no picture can be created under it.
    WriteBytes(folder / "file", {1});
    std::string error;
    EXPECT_TRUE(WriteScreenshot(folder / "file", screen.data(), dac.data(), true, 0, error).empty());
    EXPECT_FALSE(error.empty());
}

} // namespace
