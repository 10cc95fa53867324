// Level sources: shapes drawn in terrain colours, markers dropped to the ground, the
// allowance pixel, the solution turned into key lines, and how mistakes are named.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "tools/content/Level.h"
#include "tools/content/Source.h"

namespace {

namespace fs = std::filesystem;

// Every test works in a folder of its own, named after the test, so tests with different names can
// run at the same time. Read puts its text into L.txt there, which is why the expected errors
// below begin with that name.
class LevelSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("pibbets-levels-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an earlier run may have left if it ended before TearDown. Removing a folder
        // that does not exist is no error.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    LevelSource Read(const std::string& text) {
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before ReadLevel opens it.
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
    // The top left pixel carries the 40 of "seconds 40".
    EXPECT_EQ(level.terrain.At(0, 0), 40);
    EXPECT_EQ(level.terrain.At(5, 5), TerrainAir);                // the status strip holds nothing else
    // The digger was put at row 20 in open air and comes to rest at row 149, directly above the
    // rock that begins at 150. Its marker offset is its creature number less one: 4 gives 3.
    EXPECT_EQ(level.terrain.At(50, 149), TerrainFirstMarker + 3); // dropped onto the rock
    EXPECT_EQ(level.terrain.At(300, 149), TerrainFirstMarker);
    // The exit is written after the rock and replaces it where the two overlap, here at the rock's
    // top row.
    EXPECT_EQ(level.terrain.At(200, 150), TerrainExit);
    // The ramp climbs one row a column: its first column one row high, its last ten.
    EXPECT_EQ(level.terrain.At(100, 149), TerrainEarth);
    EXPECT_EQ(level.terrain.At(100, 148), TerrainAir);
    // The ramp covers columns 100 to 109 and rows 140 to 149, so this is the top of its last and
    // highest column.
    EXPECT_EQ(level.terrain.At(109, 140), TerrainEarth);
}

TEST_F(LevelSourceTest, SolutionsRepeatTapAndEndAsAReplayOfDifficulty2) {
    const LevelSource level =
        Read(std::string(Head) + "rock 0 150 320 50\nstart leader 20 140\nsolution\n"
                                 "repeat 2 100\n10 tap ctrl\ndone\n5 press right\n400 release right\nend 500\n");
    ASSERT_EQ(level.keys.size(), 6u);
    // A tap is a press and a release three frames later, so "10 tap ctrl" gives 10 and 13, and the
    // second round, 100 frames on, gives 110 and 113. The press at 5 is written after the repeat
    // but must come first, as the keys are ordered by frame. A release has the code of its press
    // with 0x80 added: 0x1D becomes 0x9D.
    const std::vector<int> frames = {5, 10, 13, 110, 113, 400};
    const std::vector<uint8_t> codes = {0x4D, 0x1D, 0x9D, 0x1D, 0x9D, 0xCD};
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(level.keys[i].frame, frames[i]) << i;
        EXPECT_EQ(level.keys[i].scanCode, codes[i]) << i;
    }
    const std::string replay = SolutionReplay(level);
    EXPECT_NE(replay.find("\nlevel 3 2\n"), std::string::npos) << replay;
    // If the replay had no key line, find would return npos, which is above every real position,
    // and this would fail too.
    EXPECT_LT(replay.find("k "), replay.find("end "));
}

// The key creature's keys go while it is selected; the selection skips creatures without a
// start, goes back with Shift, and keys held over a change of selection are cut and resumed
// (a Ctrl still down when the builder is selected is let go at once).
TEST_F(LevelSourceTest, WithoutTheKeyCreatureItsKeysAreHeldUpWhileItIsSelected) {
    struct Case {
        const char* what;
        std::string starts, solution;
        std::vector<std::pair<int, uint8_t>> keys;
    };
    // In the first case Space at 10 goes from the leader to the digger, so the Ctrl at 20 is
    // dropped; Space at 30 returns to the leader and the Ctrl at 40 stays. In the second, Shift
    // takes the selection back to the switcher, whose Ctrl at 20 is let go at 21 instead of 23,
    // because the next Space selects the builder. In the third, Right is released at 10, when the
    // switcher is selected, and pressed again at 30.
    const std::vector<Case> cases = {
        {"forward past absent creatures and round to the leader",
         "start leader 20 140\nstart digger 40 140\n",
         "key digger\n10 tap space\n20 tap ctrl\n30 tap space\n40 tap ctrl\n",
         {{10, 0x39}, {13, 0xB9}, {30, 0x39}, {33, 0xB9}, {40, 0x1D}, {43, 0x9D}}},
        {"backwards with shift",
         "start leader 20 140\nstart builder 40 140\nstart switcher 60 140\n",
         "key builder\n10 press shift\n11 tap space\n20 tap ctrl\n21 tap space\n25 release shift\n30 tap ctrl\n",
         {{10, 0x2A}, {11, 0x39}, {14, 0xB9}, {20, 0x1D}, {21, 0x9D}, {21, 0x39}, {24, 0xB9}, {25, 0xAA}}},
        {"the switcher's arrows, held over the change of selection",
         "start leader 20 140\nstart switcher 60 140\n",
         "key switcher\n5 press right\n10 tap space\n30 tap space\n50 release right\n",
         {{5, 0x4D}, {10, 0x39}, {10, 0xCD}, {13, 0xB9}, {30, 0x39}, {30, 0x4D}, {33, 0xB9}, {50, 0xCD}}},
    };
    for (const Case& c : cases) {
        const LevelSource level =
            Read(std::string(Head) + "rock 0 150 320 50\n" + c.starts + "solution\n" + c.solution);
        std::vector<std::pair<int, uint8_t>> got;
        for (const SolutionKey& k : WithoutKeyCreature(level)) got.push_back({k.frame, k.scanCode});
        auto want = c.keys;
        std::sort(want.begin(), want.end(), [](auto a, auto b) { return a.first < b.first; });
        // A stable sort keeps keys of the same frame in the order they were returned, and that
        // order is compared as well: at frame 10 of the last case Space must precede the release
        // of Right.
        std::stable_sort(got.begin(), got.end(), [](auto a, auto b) { return a.first < b.first; });
        EXPECT_EQ(got, want) << c.what;
    }
}

TEST_F(LevelSourceTest, NeedsNameACreaturesActionWithItsColumnsAndRowsOrAPlate) {
    const LevelSource level =
        Read(std::string(Head) + "start digger 50 20\nsolution\nneeds digger acts\nneeds digger acts 40 60 "
                                 "100 120\nneeds plate blue\n");
    ASSERT_EQ(level.needs.size(), 3u);
    EXPECT_EQ(level.needs[0].creature, 4);
    // Without numbers the need covers the full width of the screen.
    EXPECT_EQ(std::make_pair(level.needs[0].fromX, level.needs[0].toX), std::make_pair(0, 319));
    // The four numbers are read as X0 X1 Y0 Y1, so 40 60 100 120 means columns 40 to 60 and rows
    // 100 to 120.
    EXPECT_EQ(std::make_pair(level.needs[1].fromX, level.needs[1].toY), std::make_pair(40, 120));
    EXPECT_EQ(level.needs[1].fromY, 100);
    // Creature 0 marks a need that is about a plate.
    EXPECT_EQ(level.needs[2].creature, 0);
    EXPECT_EQ(level.needs[2].plate, TerrainBridgeSwitch);
    EXPECT_EQ(level.needs[2].text, "plate blue");
}

TEST_F(LevelSourceTest, MistakesNameTheLine) {
    struct Case {
        std::string text;
        std::string error;
    };
    // The last two cases leave out Head because the header values themselves are wrong.
    const std::vector<Case> cases = {
        {std::string(Head) + "granite 0 0 5 5\n", "L.txt:4: no kind of ground called 'granite'"},
        {std::string(Head) + "rock 0 100 320 100\nstart leader 10 120\n", "L.txt:5: the start is inside the ground"},
        {std::string(Head) + "start wizard 10 10\n", "L.txt:4: no creature called 'wizard'"},
        {std::string(Head) + "ramp rock 0 0 5 5 sideways\n", "L.txt:4: a ramp goes up or down"},
        {std::string(Head) + "solution\n10 hold right\n", "L.txt:5: a key is pressed, released or tapped"},
        {std::string(Head) + "solution\n10 press enter\n", "L.txt:5: no key called 'enter'"},
        {std::string(Head) + "solution\ndone\n", "L.txt:5: done without repeat"},
        {std::string(Head) + "solution\nkey wizard\n", "L.txt:5: no creature called 'wizard'"},
        {std::string(Head) + "start leader 10 10\nsolution\nkey digger\n", "the key creature has no start"},
        {std::string(Head) + "solution\nneeds plate green\n", "L.txt:5: a plate is red or blue"},
        {std::string(Head) + "solution\nneeds digger digs\n", "L.txt:5: needs CREATURE acts"},
        {std::string(Head) + "solution\nneeds digger acts 50\n", "L.txt:5: needs CREATURE acts [X0 X1 [Y0 Y1]]"},
        {std::string(Head) + "solution\nneeds digger acts 90 50\n", "L.txt:5: a range goes from its least"},
        {std::string(Head) + "start leader 10 10\nsolution\nneeds digger acts\n",
         "needs digger acts: that creature has no start"},
        {"level 3\nseconds 17\n", "seconds must be 1..234 and not 15..20"},
        {"level 26\nseconds 30\n", "no level number 1..25"},
    };
    for (const Case& c : cases) {
        try {
            Read(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ContentError& e) {
            // A substring is looked for, so the message may have more around it, such as the
            // folder before L.txt.
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

} // namespace
