// Level sources: shapes drawn in terrain colours, markers dropped to the ground, the
// allowance pixel, the solution turned into key lines, and how mistakes are named.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "tools/content/Level.h"
#include "tools/content/Source.h"

namespace {

namespace fs = std::filesystem;

class LevelSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("pibbets-levels-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    LevelSource Read(const std::string& text) {
        std::ofstream(folder / "L.txt") << text;
        return ReadLevel(folder / "L.txt");
    }
    fs::path folder;
};

const char* const Head = "level 3\ntitle \"T\"\nseconds 40\n";

TEST_F(LevelSourceTest, ShapesMarkersAndTheAllowanceLandOnTheirPixels) {
    const LevelSource level =
        Read(std::string(Head) + "rock 0 150 320 50\nramp earth 100 140 10 10 up\nexit 200 150 10 4\n"
                                 "start digger 50 20\nstart leader 300 10\n");
    EXPECT_EQ(level.terrain.At(0, 0), 40);
    EXPECT_EQ(level.terrain.At(5, 5), TerrainAir);                // the status strip holds nothing else
    EXPECT_EQ(level.terrain.At(50, 149), TerrainFirstMarker + 3); // dropped onto the rock
    EXPECT_EQ(level.terrain.At(300, 149), TerrainFirstMarker);
    EXPECT_EQ(level.terrain.At(200, 150), TerrainExit);
    // The ramp climbs one row a column: its first column one row high, its last ten.
    EXPECT_EQ(level.terrain.At(100, 149), TerrainEarth);
    EXPECT_EQ(level.terrain.At(100, 148), TerrainAir);
    EXPECT_EQ(level.terrain.At(109, 140), TerrainEarth);
}

TEST_F(LevelSourceTest, SolutionsRepeatTapAndEndAsAReplayOfDifficulty2) {
    const LevelSource level =
        Read(std::string(Head) + "rock 0 150 320 50\nstart leader 20 140\nsolution\n"
                                 "repeat 2 100\n10 tap ctrl\ndone\n5 press right\n400 release right\nend 500\n");
    ASSERT_EQ(level.keys.size(), 6u);
    const std::vector<int> frames = {5, 10, 13, 110, 113, 400};
    const std::vector<uint8_t> codes = {0x4D, 0x1D, 0x9D, 0x1D, 0x9D, 0xCD};
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(level.keys[i].frame, frames[i]) << i;
        EXPECT_EQ(level.keys[i].scanCode, codes[i]) << i;
    }
    const std::string replay = SolutionReplay(level);
    EXPECT_NE(replay.find("\nlevel 3 2\n"), std::string::npos) << replay;
    EXPECT_LT(replay.find("k "), replay.find("end "));
}

TEST_F(LevelSourceTest, MistakesNameTheLine) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {std::string(Head) + "granite 0 0 5 5\n", "L.txt:4: no kind of ground called 'granite'"},
        {std::string(Head) + "rock 0 100 320 100\nstart leader 10 120\n", "L.txt:5: the start is inside the ground"},
        {std::string(Head) + "start wizard 10 10\n", "L.txt:4: no creature called 'wizard'"},
        {std::string(Head) + "ramp rock 0 0 5 5 sideways\n", "L.txt:4: a ramp goes up or down"},
        {std::string(Head) + "solution\n10 hold right\n", "L.txt:5: a key is pressed, released or tapped"},
        {std::string(Head) + "solution\n10 press enter\n", "L.txt:5: no key called 'enter'"},
        {std::string(Head) + "solution\ndone\n", "L.txt:5: done without repeat"},
        {"level 3\nseconds 17\n", "seconds must be 1..234 and not 15..20"},
        {"level 26\nseconds 30\n", "no level number 1..25"},
    };
    for (const Case& c : cases) {
        try {
            Read(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

} // namespace
