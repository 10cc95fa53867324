// A solution cut into the moves a person makes, and one move shifted with the rest left as it
// was; and how a level check meets the list of levels known to fail it.
#include <gtest/gtest.h>

#include "tools/levels/LevelRuns.h"
#include "tools/levels/Moves.h"

namespace {

constexpr uint8_t Left = 0x4B, Right = 0x4D, Ctrl = 0x1D, Space = 0x39, Shift = 0x2A, Up = 0x80;

// Shift+Space, a walk struck with Ctrl, a tap, a walk alone.
const std::vector<SolutionKey> Keys = {
    {10, Shift},     {12, Space},       {15, Space | Up}, {15, Shift | Up}, {20, Right}, {21, Ctrl},
    {24, Ctrl | Up}, {100, Right | Up}, {200, Ctrl},      {203, Ctrl | Up}, {300, Left}, {400, Left | Up},
};

TEST(LevelMovesTest, ChordsMoveTogetherAndEachWalkHasItsReleaseAsAMove) {
    const std::vector<Move> moves = SolutionMoves(Keys);
    std::vector<std::pair<int, std::string>> seen;
    for (const Move& m : moves) seen.push_back({m.frame, m.what});
    const std::vector<std::pair<int, std::string>> expected = {
        {10, "shift+space"}, {20, "right+ctrl"}, {100, "release right"},
        {200, "ctrl"},       {300, "left"},      {400, "release left"},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(moves[0].keys.size(), 4u); // Shift and Space, down and up
    EXPECT_EQ(moves[1].keys.size(), 4u); // the walk moves whole with the Ctrl struck beside it
}

TEST(LevelMovesTest, AMovedChordKeepsItsShapeAndTheOthersStayPut) {
    const std::vector<Move> moves = SolutionMoves(Keys);
    const std::vector<SolutionKey> later = Moved(Keys, moves[1], 3);
    ASSERT_EQ(later.size(), Keys.size());
    std::vector<std::pair<int, uint8_t>> frames;
    for (const SolutionKey& k : later) frames.push_back({k.frame, k.scanCode});
    EXPECT_EQ(frames[4], std::make_pair(23, Right));
    EXPECT_EQ(frames[5], std::make_pair(24, Ctrl));
    EXPECT_EQ(frames[6], std::make_pair(27, uint8_t(Ctrl | Up)));
    EXPECT_EQ(frames[7], std::make_pair(103, uint8_t(Right | Up)));
    EXPECT_EQ(frames[8], std::make_pair(200, Ctrl));
    // Moved past the next key, a release is sorted behind it.
    const std::vector<SolutionKey> release = Moved(Keys, moves[2], 101);
    EXPECT_EQ(release[8].frame, 201);
    EXPECT_EQ(release[8].scanCode, uint8_t(Right | Up));
}

TEST(LevelMovesTest, NoMoveGoesBeforeTheFirstFrameOrLetsGoBeforeItsPress) {
    const std::vector<Move> moves = SolutionMoves(Keys);
    EXPECT_TRUE(Moved(Keys, moves[0], -11).empty());
    EXPECT_FALSE(Moved(Keys, moves[0], -10).empty());
    EXPECT_TRUE(Moved(Keys, moves[5], -100).empty()); // the left walk's release onto its press
    EXPECT_FALSE(Moved(Keys, moves[5], -99).empty());
}

TEST(LevelMovesTest, AListedLevelMustFailAndAPassingOneComesOffTheList) {
    struct Case {
        bool passed, listed;
        int status;
    };
    for (const Case c : {Case{true, false, 0}, Case{false, true, 0}, Case{false, false, 1}, Case{true, true, 1}}) {
        const std::set<int> known = c.listed ? std::set<int>{7} : std::set<int>{};
        EXPECT_EQ(Judge("slack", 7, c.passed, known), c.status) << c.passed << c.listed;
    }
}

} // namespace
