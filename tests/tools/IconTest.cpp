#include <gtest/gtest.h>

#include "Fixture.h"
#include "e2e/Program.h"
#include "game/DataFiles.h"
#include <png.h>

namespace {

struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> At(int x, int y) const {
        const auto* p = &pixels[static_cast<size_t>(y * width + x) * 4];
        return {p, p + 4};
    }
};

Rgba ReadRgba(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Rgba result;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
    image.format = PNG_FORMAT_RGBA;
    result.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) return {};
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    return result;
}

using IconTest = MachineTest;

TEST_F(IconTest, LeaderFrameEnlargedInTheGamePaletteOnAClearGround) {
    const auto data = folder / "data", out = folder / "icons";
    std::vector<uint8_t> palette(768, 0);
    palette[5 * 3] = 63; // colour 5: red
    palette[5 * 3 + 2] = 16;
    WriteBytes(data / "Pibbets.pal", palette);
    WriteBytes(data / "GPibbet.Spr", SprFile({{8, 16, 5}, {3, 3, 9}}));
    const ProgramRun run = RunProgramFile(PIBBETS_ICON_TOOL, {data.string(), out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const Rgba icon = ReadRgba(out / "32x32" / "apps" / "pibbets.png");
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    // 8 x 16 doubled and centred: columns 8..23 of every row; colour 0 is clear.
    EXPECT_EQ(icon.At(8, 0), (std::vector<uint8_t>{255, 0, 65, 255}));
    EXPECT_EQ(icon.At(23, 31), (std::vector<uint8_t>{255, 0, 65, 255}));
    EXPECT_EQ(icon.At(7, 16)[3], 0);
    EXPECT_EQ(icon.At(24, 16)[3], 0);
    for (const char* size : {"48x48", "64x64", "128x128", "256x256"})
        EXPECT_TRUE(std::filesystem::exists(out / size / "apps" / "pibbets.png")) << size;
}

TEST_F(IconTest, WithoutTheSpriteSetNothingIsMadeAndTheBuildGoesOn) {
    const ProgramRun run = RunProgramFile(PIBBETS_ICON_TOOL, {(folder / "data").string(), (folder / "icons").string()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder / "icons"));
}

} // namespace
