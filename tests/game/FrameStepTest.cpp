#include "game/FrameStep.h"

#include "GameFixture.h"

namespace {

using FrameStepTest = GameTest;

constexpr int FloorRow = 150;

void ReleaseF2(uint64_t) { Keyboard.FunctionKeys[2] = 0; }

class SelectionTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Ground(0, FloorRow, 319, FloorRow, Terrain::Rock);
        for (uint8_t k = 1; k <= 6; ++k) Place(k, 30 + 40 * k, FloorRow - 1);
        SetKindConstants();
        Game.SpaceReleased = 1;
    }
    void Press(bool shift = false) {
        Keyboard.KeyShift = shift ? 1 : 0;
        Keyboard.KeySpace = 1;
        StepFrame();
        Keyboard.KeySpace = 0;
        StepFrame();
    }
};

TEST_F(SelectionTest, SpaceMovesOnePerPressAndShiftGoesBackWithWrap) {
    Keyboard.KeySpace = 1;
    for (int i = 0; i < 5; ++i) StepFrame();
    EXPECT_EQ(Game.SelectedCreature, 2);
    Keyboard.KeySpace = 0;
    StepFrame();
    Press();
    EXPECT_EQ(Game.SelectedCreature, 3);
    Press(true);
    Press(true);
    Press(true);
    EXPECT_EQ(Game.SelectedCreature, 6);
    Press();
    EXPECT_EQ(Game.SelectedCreature, 1);
}

TEST_F(SelectionTest, LeaderHoldsItsPoseForCreature2AndWalksAgainWhenSelected) {
    Press();
    const Creature& leader = Game.Creatures[Leader];
    EXPECT_EQ(leader.state, Action);
    EXPECT_EQ(leader.frame, 18);
    for (int i = 0; i < 120; ++i) StepFrame();
    EXPECT_EQ(leader.state, Action);
    for (int i = 0; i < 40; ++i) StepFrame();
    EXPECT_EQ(leader.state, Normal); // 25 cycles of 6 frames
    Press();
    Press(true);
    EXPECT_EQ(Game.SelectedCreature, 2);
    EXPECT_EQ(leader.state, Action);
    Press(true);
    EXPECT_EQ(leader.state, Normal);
    EXPECT_EQ(leader.frame, 0);
    EXPECT_EQ(leader.lastFrame, 3);
    Press(true);
    EXPECT_EQ(Game.SelectedCreature, 6);
    EXPECT_EQ(leader.state, Normal);
}

TEST_F(SelectionTest, SelectionOutOfPlayMovesOnOneStepPerFrame) {
    Game.Creatures[2].life = 0;
    Game.Creatures[3].life = 0;
    Press();
    EXPECT_EQ(Game.SelectNext, 1);
    EXPECT_EQ(Game.SelectedCreature, 3);
    StepFrame();
    EXPECT_EQ(Game.SelectedCreature, 4);
    EXPECT_EQ(Game.SelectNext, 0);
    Game.Creatures[4].life = 0;
    Keyboard.KeyShift = 1;
    StepFrame();
    StepFrame();
    EXPECT_EQ(Game.SelectedCreature, 3);
    StepFrame();
    StepFrame();
    StepFrame();
    EXPECT_EQ(Game.SelectedCreature, 1);
}

TEST_F(FrameStepTest, FollowersKeepTheirPlacesBehindTheLeader) {
    Ground(0, FloorRow, 319, FloorRow, Terrain::Rock);
    Place(Leader, 105, FloorRow - 1);    // x 100
    Place(Tunneller, 90, FloorRow - 1);  // place at 90: behind it
    Place(Builder, 86, FloorRow - 1);    // place at 80: past it
    Place(Digger, 125, FloorRow - 1);    // ahead of the Leader
    Keyboard.ArrowPad[6] = 1;
    StepFrame();
    EXPECT_EQ(Game.Creatures[Leader].x, 101);
    EXPECT_EQ(Game.Creatures[Tunneller].x, 86);
    EXPECT_EQ(Game.Creatures[Builder].x, 81);
    EXPECT_EQ(Game.Creatures[Digger].x, 120);
    // A falling Leader lets them walk up to its column.
    Game.Creatures[Leader].fallDistance = 5;
    StepFrame();
    EXPECT_EQ(Game.Creatures[Builder].x, 82);
    EXPECT_EQ(Game.Creatures[Digger].x, 120);
}

TEST_F(FrameStepTest, FollowRulesMirrorForALeaderFacingLeft) {
    Ground(0, FloorRow, 319, FloorRow, Terrain::Rock);
    Place(Leader, 105, FloorRow - 1).facing = FacingLeft;
    Place(Tunneller, 120, FloorRow - 1); // place at 110: behind it
    Place(Builder, 115, FloorRow - 1);   // place at 120: past it
    Keyboard.ArrowPad[4] = 1;
    StepFrame();
    EXPECT_EQ(Game.Creatures[Leader].x, 99);
    EXPECT_EQ(Game.Creatures[Tunneller].x, 114);
    EXPECT_EQ(Game.Creatures[Builder].x, 110);
}

TEST_F(FrameStepTest, F2InTestModeSavesEveryoneAndWaitsForItsRelease) {
    Place(Leader, 100, 100);
    Place(Digger, 150, 100);
    Game.CreaturesLeft = 1;
    Keyboard.FunctionKeys[2] = 1;
    StepFrame();
    EXPECT_EQ(Game.CreaturesSaved, 0);
    Game.TestMode = 1;
    Schedule(MachineTimeNs() + 50 * NsPerMs, ReleaseF2, 0);
    StepFrame();
    EXPECT_EQ(Game.CreaturesSaved, 2);
    EXPECT_EQ(Game.CreaturesLeft, 2);
    EXPECT_GE(MachineTimeNs(), 50 * NsPerMs);
}

} // namespace
