// The shipped levels read back as the game reads them: terrain colours, markers, the
// allowance, where the creatures start, and pictures that show what the terrain is.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <numeric>
#include <set>

#include "Fixture.h"
#include "tests/tools/ExitDoorway.h"
#include "platform/Memory.h"
#include "video/Pictures.h"

namespace {

namespace fs = std::filesystem;

const fs::path DataDir = PIBBETS_DATA_DIR;

class LevelMapsTest : public ShippedDataTest {
  protected:
    // The picture as the page holds it after LoadPicture.
    static std::vector<uint8_t> Read(const std::string& file, int page) {
        Palette palette{};
        // Clears the page first, so pixels that the picture does not cover read as 0 and not as
        // leftovers of an earlier level.
        FillPage(0, Video.PageTable[page]);
        LoadPicture(0, 0, file, palette, Video.PageTable[page]);
        std::vector<uint8_t> pixels(64000);
        for (uint32_t i = 0; i < 64000; ++i) pixels[i] = PeekByte(PageAddress(Video.PageTable[page]) + i);
        return pixels;
    }
};

// The colours a terrain map may use: 14, 21..29 and everything above 30 are ruled out. Colours
// 15..20 are the start markers of creatures 1 to 6.
bool InTable(uint8_t c) { return c <= 13 || (c >= 15 && c <= 20) || c == 30; }
bool FallOpen(uint8_t c) { return c <= 2 || c == 30; }
bool Solid(uint8_t c) { return c >= 4 && c <= 13; }

// Pads to two digits to match the file names: 7 becomes "07", as in Blevel07.gfx.
std::string Number(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

TEST_F(LevelMapsTest, EveryLevelIsShippedWithABoundedAllowance) {
    int levels = 0;
    for (int n = 1; n <= 25; ++n) {
        if (!fs::exists(DataDir / ("Blevel" + Number(n) + ".gfx"))) continue;
        ++levels;
        EXPECT_TRUE(fs::exists(DataDir / ("Level" + Number(n) + ".gfx"))) << n;
        const uint8_t seconds = Read("Blevel" + Number(n) + ".gfx", 3)[0];
        EXPECT_TRUE(seconds >= 1 && seconds <= 234 && (seconds < 15 || seconds > 20))
            << "level " << n << ": " << int{seconds};
    }
    EXPECT_GE(levels, 1);
}

TEST_F(LevelMapsTest, TerrainHoldsOnlyTableColoursAndEachCreatureStartsOnceOnSafeGround) {
    for (int n = 1; n <= 25; ++n) {
        if (!fs::exists(DataDir / ("Blevel" + Number(n) + ".gfx"))) continue;
        const std::vector<uint8_t> map = Read("Blevel" + Number(n) + ".gfx", 3);
        const auto at = [&](int x, int y) { return map[size_t(y) * 320 + size_t(x)]; };
        std::array<int, 7> markers{};
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                if (x == 0 && y == 0) continue;
                const uint8_t c = at(x, y);
                ASSERT_TRUE(InTable(c)) << "level " << n << " colour " << int{c} << " at " << x << "," << y;
                if (c < 15 || c > 20) continue;
                ++markers[c - 14u];
                // The marker is the bottom centre: the box inside the playing area, the ground
                // under it solid, neither water nor deadly, and no wall at its feet.
                EXPECT_TRUE(y - 10 >= 3 && y - 10 <= 187 && x - 5 >= 0 && x - 5 <= 309)
                    << "level " << n << " creature " << c - 14;
                ASSERT_LT(y + 1, 200);
                const uint8_t ground = at(x, y + 1);
                EXPECT_TRUE(!FallOpen(ground) && ground != 3 && ground != 10 && ground != 13)
                    << "level " << n << " creature " << c - 14 << " stands on " << int{ground};
            }
        int placed = 0;
        for (int k = 1; k <= 6; ++k) {
            EXPECT_LE(markers[size_t(k)], 1) << "level " << n << " creature " << k;
            placed += markers[size_t(k)];
        }
        EXPECT_GE(placed, 1) << "level " << n;
    }
}

TEST_F(LevelMapsTest, PicturesShowGroundWhereTheTerrainIsSolidAndTheBackgroundWhereItIsAir) {
    for (int n = 1; n <= 25; ++n) {
        if (!fs::exists(DataDir / ("Blevel" + Number(n) + ".gfx"))) continue;
        const std::vector<uint8_t> map = Read("Blevel" + Number(n) + ".gfx", 3);
        const std::vector<uint8_t> picture = Read("Level" + Number(n) + ".gfx", 2);
        const auto at = [&](int x, int y) { return y < 200 ? map[size_t(y) * 320 + size_t(x)] : uint8_t(0); };
        int wrong = 0, doorway = 0;
        for (size_t i = 13 * 320; i < 64000; ++i) {
            const uint8_t c = map[i];
            if (Solid(c) && picture[i] == 0) ++wrong;
            if (IsClearAir(c) && picture[i] != 0) (OverExit(at, int(i % 320), int(i / 320)) ? doorway : wrong)++;
        }
        EXPECT_EQ(wrong, 0) << "level " << n;
        // an exit open to the air above has its doorway
        for (size_t i = 14 * 320; i < 64000; ++i)
            if (map[i] == 1 && IsClearAir(map[i - 320]) && IsClearAir(map[i - 320 * 12])) {
                EXPECT_GT(doorway, 0) << "level " << n << ": no doorway over the exit at " << i % 320 << "," << i / 320;
                break;
            }
        for (size_t i = 0; i < 13 * 320; ++i)
            if (picture[i] == 0) ++wrong;
        EXPECT_EQ(wrong, 0) << "level " << n << ": the status bar has holes";
    }
}

// Each kind of ground by the mean colour of its pixels over every shipped level picture.
TEST_F(LevelMapsTest, EachKindOfGroundHasColoursOfItsOwn) {
    constexpr uint8_t Outline = 248;
    const std::vector<uint8_t> dac = ReadBytes(DataDir / "Pibbets.pal");
    ASSERT_EQ(dac.size(), 768u);
    struct Mean {
        double r = 0, g = 0, b = 0;
        int n = 0;
    };
    std::map<int, Mean> kinds;
    for (int n = 1; n <= 25; ++n) {
        if (!fs::exists(DataDir / ("Blevel" + Number(n) + ".gfx"))) continue;
        const std::vector<uint8_t> map = Read("Blevel" + Number(n) + ".gfx", 3);
        const std::vector<uint8_t> picture = Read("Level" + Number(n) + ".gfx", 2);
        for (size_t i = 13 * 320; i < 64000; ++i) {
            // the dark outline where ground meets air is every kind's, so it does not count
            if (map[i] == 0 || (map[i] >= 15 && map[i] <= 20) || picture[i] == 0 || picture[i] == Outline) continue;
            Mean& m = kinds[map[i]];
            m.r += dac[picture[i] * 3u], m.g += dac[picture[i] * 3u + 1], m.b += dac[picture[i] * 3u + 2], ++m.n;
        }
    }
    for (auto& [kind, m] : kinds) m = {m.r / m.n, m.g / m.n, m.b / m.n, m.n};
    const auto apart = [](const Mean& a, const Mean& b) { return std::hypot(a.r - b.r, a.g - b.g, a.b - b.b); };
    for (const auto& [kind, m] : kinds) {
        std::printf("kind %2d: %6d pixels, mean %4.1f %4.1f %4.1f\n", kind, m.n, m.r, m.g, m.b);
        for (const auto& [other, o] : kinds)
            if (other > kind) { EXPECT_GE(apart(m, o), 8.0) << "kinds " << kind << " and " << other; }
    }
    if (kinds.count(7)) { // the wall plate: red
        const Mean& red = kinds[7];
        EXPECT_TRUE(red.r > 2 * red.g && red.r > 2 * red.b) << red.r << " " << red.g << " " << red.b;
    }
    if (kinds.count(11)) { // the bridge plate: blue
        const Mean& blue = kinds[11];
        EXPECT_TRUE(blue.b > 1.5 * blue.g && blue.b > 2 * blue.r) << blue.r << " " << blue.g << " " << blue.b;
    }
    ASSERT_TRUE(kinds.count(1));
    for (int plate : {7, 11})
        if (kinds.count(plate)) { EXPECT_GE(apart(kinds[1], kinds[plate]), 25.0) << "the exit and plate " << plate; }
}

// Each kind of ground against the background right round it: the mean colour of the ground
// within 4 pixels of where the background shows, against each background pixel that shows
// within 4 pixels of that kind. The figures: the median distance of those background pixels
// from the ground's colour (DAC units, 0..63 a channel), the difference of mean brightness,
// and the share of them that come within 8 of the ground's colour. Walkable ground must not
// sit on a background of its own colour, and no level's background may look like a kind of
// walkable ground anywhere (the share of its pixels within 8 of any kind's mean colour over
// all levels).
TEST_F(LevelMapsTest, WalkableGroundStandsApartFromTheBackgroundAroundIt) {
    constexpr int Reach = 4;
    constexpr double Close = 8, MostClose = 0.2, MostLike = 0.06; // a sixteenth of the background
    const std::vector<uint8_t> dac = ReadBytes(DataDir / "Pibbets.pal");
    ASSERT_EQ(dac.size(), 768u);
    struct Rgb {
        double r = 0, g = 0, b = 0;
    };
    const auto colour = [&](uint8_t c) {
        return Rgb{double(dac[c * 3u]), double(dac[c * 3u + 1]), double(dac[c * 3u + 2])};
    };
    const auto luma = [](const Rgb& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; };
    const std::map<int, const char*> names = {{4, "turf"},  {5, "stone"}, {6, "planks"}, {7, "red plate"},
                                              {8, "earth"}, {9, "rock"},  {10, "water"}, {11, "blue plate"},
                                              {12, "wall"}, {13, "lava"}, {30, "mist"}};
    std::map<int, Rgb> everywhere; // each kind's sum over all levels
    std::map<int, int> everywhereCount;
    std::map<int, std::array<int, 256>> shown; // the background colours that show, by level
    for (int n = 1; n <= 25; ++n) {
        if (!fs::exists(DataDir / ("Blevel" + Number(n) + ".gfx"))) continue;
        const std::vector<uint8_t> map = Read("Blevel" + Number(n) + ".gfx", 3);
        const std::vector<uint8_t> picture = Read("Level" + Number(n) + ".gfx", 2);
        std::array<int, 256>& histogram = shown[n];
        histogram.fill(0);
        const std::string background = n >= 7 && n <= 16    ? "BGround2.gfx"
                                       : n >= 18 && n <= 23 ? "BGround3.gfx"
                                                            : "BGround1.gfx";
        const std::vector<uint8_t> behind = Read(background, 4);
        std::map<int, std::vector<uint8_t>> ground, around; // palette indexes
        std::vector<bool> inBand(64000);
        for (int y = 13; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const size_t i = size_t(y) * 320 + size_t(x);
                if (picture[i] != 0) continue; // only where the background shows (through mist too)
                ++histogram[behind[i]];
                std::set<int> near;
                for (int dy = -Reach; dy <= Reach; ++dy)
                    for (int dx = -Reach; dx <= Reach; ++dx) {
                        const int px = x + dx, py = y + dy;
                        if (px < 0 || px >= 320 || py < 13 || py >= 200) continue;
                        const size_t j = size_t(py) * 320 + size_t(px);
                        if (!names.count(map[j])) continue;
                        near.insert(map[j]);
                        // the ground as painted, without the outline that every kind has
                        if (!inBand[j] && picture[j] != 0 && picture[j] != 248) ground[map[j]].push_back(picture[j]);
                        inBand[j] = true;
                    }
                for (const int kind : near) around[kind].push_back(behind[i]);
            }
        std::printf("level %2d", n);
        for (const auto& [kind, painted] : ground) {
            if (!around.count(kind) || painted.empty()) continue;
            Rgb mean, back;
            for (const uint8_t c : painted) mean.r += colour(c).r, mean.g += colour(c).g, mean.b += colour(c).b;
            Rgb& all = everywhere[kind];
            all = {all.r + mean.r, all.g + mean.g, all.b + mean.b};
            everywhereCount[kind] += int(painted.size());
            mean = {mean.r / painted.size(), mean.g / painted.size(), mean.b / painted.size()};
            std::vector<double> apart;
            for (const uint8_t c : around.at(kind)) {
                const Rgb b = colour(c);
                apart.push_back(std::hypot(b.r - mean.r, b.g - mean.g, b.b - mean.b));
                back.r += b.r, back.g += b.g, back.b += b.b;
            }
            const double count = double(apart.size());
            back = {back.r / count, back.g / count, back.b / count};
            std::nth_element(apart.begin(), apart.begin() + long(apart.size() / 2), apart.end());
            const double median = apart[apart.size() / 2];
            const double close =
                double(std::count_if(apart.begin(), apart.end(), [&](double d) { return d < Close; })) / count;
            std::printf(" | %s %.0f %+.0f %.0f%%", names.at(kind), median, luma(mean) - luma(back), close * 100);
            if (kind != 10 && kind != 13 && kind != 30) {
                EXPECT_LT(close, MostClose)
                    << "level " << n << ": " << names.at(kind) << " on a background of its colour";
            }
        }
        std::printf("\n");
    }
    for (const auto& [n, histogram] : shown) {
        const int total = std::accumulate(histogram.begin(), histogram.end(), 0);
        std::printf("level %2d background like:", n);
        for (const auto& [kind, sum] : everywhere) {
            if (kind == 10 || kind == 13 || kind == 30) continue;
            const Rgb mean{sum.r / everywhereCount[kind], sum.g / everywhereCount[kind], sum.b / everywhereCount[kind]};
            int like = 0;
            for (int c = 0; c < 256; ++c)
                if (std::hypot(colour(uint8_t(c)).r - mean.r, colour(uint8_t(c)).g - mean.g,
                               colour(uint8_t(c)).b - mean.b) < Close)
                    like += histogram[size_t(c)];
            const double share = double(like) / std::max(1, total);
            std::printf(" %s %.0f%%", names.at(kind), share * 100);
            EXPECT_LT(share, MostLike) << "level " << n << ": the background looks like " << names.at(kind);
        }
        std::printf("\n");
    }
}

} // namespace
