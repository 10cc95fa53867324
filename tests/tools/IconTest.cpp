/*
 * Enlarges a small palette frame into PNG icons of several sizes and reads them back through
 * libpng. The smallest icon is checked pixel by pixel for colour, position and transparency, the
 * others for their width.
 */
#include <gtest/gtest.h>

#include <png.h>

#include "Fixture.h"
#include "tools/content/Icon.h"

namespace {

using IconTest = MachineTest;

struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> At(int x, int y) const {
        const auto* p = &pixels[static_cast<size_t>(y * width + x) * 4];
        return {p, p + 4};
    }
};

// Any failure gives an empty result with width 0, which the width checks then report.
Rgba ReadRgba(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Rgba result;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
    // Must be set before the size is computed: it makes libpng convert to four bytes a pixel, and
    // PNG_IMAGE_SIZE depends on it.
    image.format = PNG_FORMAT_RGBA;
    result.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) return {};
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    return result;
}

TEST_F(IconTest, FrameEnlargedInTheGameColoursOnAClearGround) {
    PaletteBytes colours{};
    colours[5 * 3] = 63; // colour 5: red with a little blue
    colours[5 * 3 + 2] = 16;
    Image frame(8, 16, 5);
    frame.Put(0, 0, 0); // a clear pixel inside the frame
    WriteIcons(folder / "icons", frame, colours);

    const Rgba icon = ReadRgba(folder / "icons" / "32x32" / "apps" / "pibbets.png");
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    // 8 x 16 doubled and centred: columns 8..23 of every row.
    EXPECT_EQ(icon.At(10, 0), (std::vector<uint8_t>{255, 0, 65, 255}));
    // Six-bit levels are stretched to eight bits: 63 becomes 255, and 16 becomes 16 * 255 / 63,
    // rounded to 65.
    EXPECT_EQ(icon.At(23, 31), (std::vector<uint8_t>{255, 0, 65, 255}));
    // The clear pixel at 0,0 is doubled to columns 8..9 and rows 0..1, and this is its far corner.
    EXPECT_EQ(icon.At(9, 1)[3], 0);
    EXPECT_EQ(icon.At(7, 16)[3], 0);
    EXPECT_EQ(icon.At(24, 16)[3], 0);
    // std::stoi stops at the x, so "48x48" gives 48.
    for (const char* size : {"48x48", "64x64", "128x128", "256x256"})
        EXPECT_EQ(ReadRgba(folder / "icons" / size / "apps" / "pibbets.png").width, std::stoi(size)) << size;
}

} // namespace
