/*
 * Checks how a 320 by 200 picture is sized, centred and scaled, from the bare arithmetic up to
 * finished pixels. The sizing functions are compared with worked numbers. Display then draws a
 * patterned screen, once through an SDL software renderer and once straight onto a surface, and
 * the middle of each source pixel is read back. Last, a SoftScaler drawing over its own earlier
 * frame must give the same bytes as one that starts afresh.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "host/Display.h"
#include "host/SoftScaler.h"
#include "launcher/Png.h"

namespace {

TEST(DisplayTest, DefaultScaleIsTheLargestWholeOneThatFits) {
    struct Case {
        int w, h;
        bool aspect;
        int scale;
    };
    // With the aspect kept the picture counts as 320 by 240: 1024x768 takes 3 (960x720), as 4
    // would need 1280 across. Without it 1920x1080 takes 5 (1600x1000), as 6 would be 1200 high.
    // 300x200 is too small even for 1 and still gets 1.
    for (const Case& c : {Case{1024, 768, true, 3}, Case{1920, 1080, true, 4}, Case{800, 600, true, 2},
                          Case{1920, 1080, false, 5}, Case{300, 200, true, 1}})
        EXPECT_EQ(FittingScale(c.w, c.h, c.aspect), c.scale) << c.w << "x" << c.h;
}

// Whole factors first, then linear: each source row or column gets about the same share of
// the output (plain nearest-pixel scaling to 720 rows would make some rows 3 and some 4 tall,
// a difference of a whole 256).
TEST(DisplayTest, ScaledAxisGivesEverySourcePixelTheSameShare) {
    for (const auto& [source, output] :
         {std::pair{200, 720}, std::pair{320, 960}, std::pair{200, 700}, std::pair{320, 1366}}) {
        std::vector<int> share(source, 0);
        for (const AxisStep& s : ScaleAxis(source, output)) {
            // An output pixel hands out 256 in all: the weight to its second source pixel, the
            // rest to its first.
            share[s.first] += 256 - s.weight;
            share[s.second] += s.weight;
        }
        // The two end pixels are left out; among the others a quarter of one output pixel is the
        // most the shares may differ.
        const auto [low, high] = std::minmax_element(share.begin() + 1, share.end() - 1);
        EXPECT_LE(*high - *low, 64) << source << " to " << output;
    }
    const std::vector<AxisStep> exact = ScaleAxis(320, 960);
    EXPECT_TRUE(std::all_of(exact.begin(), exact.end(), [](const AxisStep& s) { return s.weight == 0; }));
}

TEST(DisplayTest, PictureKeepsItsShapeCentred) {
    struct Case {
        int w, h;
        bool aspect;
        SDL_Rect area;
    };
    // In 1000x720 the height is the limit: 720 rows make 960 columns, and the 40 left over are
    // halved into x = 20.
    for (const Case& c : {Case{960, 720, true, {0, 0, 960, 720}}, Case{1000, 720, true, {20, 0, 960, 720}},
                          Case{960, 800, true, {0, 40, 960, 720}}, Case{960, 720, false, {0, 60, 960, 600}}}) {
        const SDL_Rect r = PictureArea(c.w, c.h, c.aspect);
        EXPECT_TRUE(r.x == c.area.x && r.y == c.area.y && r.w == c.area.w && r.h == c.area.h)
            << c.w << "x" << c.h << ": " << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
}

// Neighbouring pixels all differ, so a row drawn too short, too tall or smeared shows up in
// the middle of some source pixel.
TEST(DisplayTest, EverySourcePixelShowsInItsOwnColourAtAnySize) {
    std::vector<uint8_t> screen(64000), dac(768);
    for (int i = 0; i < 64000; ++i) screen[i] = static_cast<uint8_t>((i % 320) * 7 + (i / 320) * 13);
    // The multiplier is odd, so colours repeat only every 64 palette entries. Neighbours on the
    // screen are 7 entries apart across and 13 down, and so differ in colour.
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>((i * 37) & 63);
    const std::vector<uint8_t> expected = ScreenToRgb(screen.data(), dac.data());
    struct Case {
        int w, h;
        bool aspect;
    };
    for (const Case& c : {Case{960, 720, true}, Case{640, 400, false}, Case{1000, 700, true}, Case{1366, 768, true}}) {
        for (const bool onProcessor : {false, true}) {
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888);
            SDL_Renderer* renderer = onProcessor ? nullptr : SDL_CreateSoftwareRenderer(surface);
            ASSERT_TRUE(surface && (renderer || onProcessor)) << SDL_GetError();
            {
                // The block ends the display's life before its renderer and surface are destroyed
                // below.
                Display display;
                std::string error;
                if (onProcessor) display.AttachSurface(surface, c.aspect);
                else ASSERT_TRUE(display.Attach(renderer, c.aspect, error)) << error;
                display.Draw(screen.data(), dac.data());
            }
            const SDL_Rect area = PictureArea(c.w, c.h, c.aspect);
            const auto pixel = [&](int x, int y) {
                return static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
            };
            int wrong = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) {
                    // The middle of a source pixel: at 960 wide, x = 1 gives 3 * 960 / 640 = 4,
                    // the centre of columns 3 to 5.
                    const Uint32 p = pixel(area.x + (2 * x + 1) * area.w / 640, area.y + (2 * y + 1) * area.h / 400);
                    const uint8_t* e = &expected[(y * 320 + x) * 3];
                    if (((p >> 16) & 0xFF) != e[0] || ((p >> 8) & 0xFF) != e[1] || (p & 0xFF) != e[2]) ++wrong;
                }
            EXPECT_EQ(wrong, 0) << c.w << "x" << c.h << (onProcessor ? " on the processor" : "");
            if (area.x > 0 || area.y > 0) { EXPECT_EQ(pixel(0, 0) & 0xFFFFFF, 0u) << "the border is black"; }
            if (renderer) SDL_DestroyRenderer(renderer);
            SDL_FreeSurface(surface);
        }
    }
}

// Frame after frame, only the rows that changed are drawn again; what shows is what a
// first drawing of the frame shows.
TEST(DisplayTest, FramesDrawnOneAfterAnotherShowWhatAFreshDrawingShows) {
    std::vector<uint32_t> first(64000), second(64000);
    // The product wraps at 32 bits and the shift leaves 24, so the alpha byte stays 0xFF.
    for (int i = 0; i < 64000; ++i) first[i] = second[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    for (int x = 0; x < 320; ++x) second[117 * 320 + x] = 0xFF123456u; // one row changed
    second[0] = 0xFFFFFFFFu;                                           // and the first pixel
    for (const auto& [w, h] : {std::pair{960, 720}, std::pair{1000, 700}, std::pair{640, 400}}) {
        const int pitch = w * 4;
        std::vector<uint8_t> kept(static_cast<size_t>(pitch) * h), fresh(kept.size());
        SoftScaler again, once;
        again.Resize(w, h);
        once.Resize(w, h);
        again.Scale(first.data(), kept.data(), pitch);
        // Drawn into the same buffer, so a changed row that was skipped would still show the first
        // frame.
        again.Scale(second.data(), kept.data(), pitch);
        once.Scale(second.data(), fresh.data(), pitch);
        EXPECT_TRUE(kept == fresh) << w << "x" << h;
        std::fill(kept.begin(), kept.end(), 0);
        // Without this the scaler would find no row changed since its last call and leave the
        // buffer zero.
        again.Forget(); // a cleared output is drawn whole
        again.Scale(second.data(), kept.data(), pitch);
        EXPECT_TRUE(kept == fresh) << w << "x" << h;
    }
}

} // namespace
