/*
 * Runs whole frames through StepFrame and covers selection, following, the F2 key and drawing.
 * Press goes through a full key stroke, and its two frames count towards the timings tested. A
 * selection may take several frames to settle, because a creature out of play is passed over one
 * step per frame through SelectNext. The drawing tests give each creature and digit its own
 * colour, so a single pixel tells which sprite was drawn last there.
 */
#include "game/FrameStep.h"

#include "GameFixture.h"

namespace {

using FrameStepTest = GameTest;

constexpr int FloorRow = 150;

// Runs as a scheduled event while StepFrame waits for F2 to be let go; without it that wait would
// not end.
void ReleaseF2(uint64_t) { Keyboard.FunctionKeys[2] = 0; }

class SelectionTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        Ground(0, FloorRow, 319, FloorRow, Terrain::Rock);
        for (uint8_t k = 1; k <= 6; ++k) Place(KindOf(k), 30 + 40 * k, FloorRow - 1);
        SetKindConstants();
        Game.SpaceReleased = 1;
    }
    // One frame with Space down and one with it up: the release is what arms the next press. Shift
    // keeps its value afterwards and so also directs later automatic steps.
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
    const Creature& leader = Game.Creatures[KindNumber(Leader)];
    EXPECT_EQ(leader.state, Action);
    EXPECT_EQ(leader.frame, 18);
    // The pose lasts 25 x 6 = 150 frames. Press has used two, so 120 more end at 122, still inside
    // it, and the next 40 reach 162.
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
    // The first frame goes from 1 to 2 and finds it out of play; the second goes to 3, which is
    // out as well, so SelectNext remains set.
    Press();
    EXPECT_EQ(Game.SelectNext, 1);
    EXPECT_EQ(Game.SelectedCreature, 3);
    StepFrame();
    EXPECT_EQ(Game.SelectedCreature, 4);
    EXPECT_EQ(Game.SelectNext, 0);
    Game.Creatures[4].life = 0;
    Keyboard.KeyShift = 1;
    // One frame notices that 4 has dropped out and the next moves back to 3, as Shift is now down.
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
    Place(Leader, 105, FloorRow - 1);   // x 100
    Place(Tunneller, 90, FloorRow - 1); // place at 90: behind it
    Place(Builder, 86, FloorRow - 1);   // place at 80: past it
    Place(Digger, 125, FloorRow - 1);   // ahead of the Leader
    Keyboard.ArrowPad[6] = 1;
    // The places lie 10 and 20 columns behind the Leader's x of 100. The Tunneller at 85 is short
    // of 90 and steps to 86; the Builder at 81 has passed 80 and stays.
    StepFrame();
    EXPECT_EQ(Game.Creatures[KindNumber(Leader)].x, 101);
    EXPECT_EQ(Game.Creatures[KindNumber(Tunneller)].x, 86);
    EXPECT_EQ(Game.Creatures[KindNumber(Builder)].x, 81);
    EXPECT_EQ(Game.Creatures[KindNumber(Digger)].x, 120);
    // A falling Leader lets them walk up to its column.
    Game.Creatures[KindNumber(Leader)].fallDistance = 5;
    StepFrame();
    EXPECT_EQ(Game.Creatures[KindNumber(Builder)].x, 82);
    EXPECT_EQ(Game.Creatures[KindNumber(Digger)].x, 120);
}

TEST_F(FrameStepTest, FollowRulesMirrorForALeaderFacingLeft) {
    Ground(0, FloorRow, 319, FloorRow, Terrain::Rock);
    Place(Leader, 105, FloorRow - 1).facing = FacingLeft;
    Place(Tunneller, 120, FloorRow - 1); // place at 110: behind it
    Place(Builder, 115, FloorRow - 1);   // place at 120: past it
    Keyboard.ArrowPad[4] = 1;
    StepFrame();
    EXPECT_EQ(Game.Creatures[KindNumber(Leader)].x, 99);
    EXPECT_EQ(Game.Creatures[KindNumber(Tunneller)].x, 114);
    EXPECT_EQ(Game.Creatures[KindNumber(Builder)].x, 110);
}

TEST_F(FrameStepTest, F2InTestModeSavesEveryoneAndWaitsForItsRelease) {
    Place(Leader, 100, 100);
    Place(Digger, 150, 100);
    // Set below the two creatures at the start, so the 2 expected at the end shows that F2 does
    // not go by this count.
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

class DrawingTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        Game.ArrowSprites[0] = MakeFrame({"0"}); // colour 1
        Game.ArrowSprites[1] = MakeFrame({"1"});
        // MakeFrame maps a character to its distance from '0' plus one, so creature k gets colour
        // k + 2 and digit d below gets 18 + d.
        for (int k = 1; k <= 6; ++k)
            for (int f = 0; f < 20; ++f)
                Game.CreatureSpriteSets[k][f] = MakeFrame({std::string(2, static_cast<char>('0' + k + 1))});
        for (int d = 0; d <= 9; ++d) Game.FontSprites[d] = MakeFrame({std::string(5, static_cast<char>('A' + d))});
    }
};

TEST_F(DrawingTest, ArrowBobsOverTheSelectedCreatureAndCreaturesDrawInOrder) {
    Place(Leader, 105, 100).facing = FacingRight;   // x 100, y 90
    Place(Tunneller, 106, 100).facing = FacingLeft; // x 101: drawn over the Leader
    Game.SelectedCreature = KindNumber(Tunneller);
    // BlinkCounter is back at 0 after 41 drawings. Below 20 the first arrow frame shows at y - 8,
    // otherwise the second one a row lower.
    for (int frame = 0; frame < 41; ++frame) {
        FillPage(0, WorkPage());
        DrawCreatures(WorkPage());
        const bool high = Game.BlinkCounter < 20;
        EXPECT_EQ(Pixel(WorkPage(), 106, high ? 82 : 83), high ? 1 : 2) << frame;
        EXPECT_EQ(Pixel(WorkPage(), 106, high ? 83 : 82), 0) << frame;
    }
    EXPECT_EQ(Game.BlinkCounter, 0);
    EXPECT_EQ(Pixel(WorkPage(), 100, 90), 3);
    EXPECT_EQ(Pixel(WorkPage(), 101, 90), 4);
    Game.Creatures[KindNumber(Tunneller)].life = 0;
    FillPage(0, WorkPage());
    DrawCreatures(WorkPage());
    EXPECT_EQ(Pixel(WorkPage(), 106, 82), 0);
    EXPECT_EQ(Pixel(WorkPage(), 106, 83), 0);
    EXPECT_EQ(Pixel(WorkPage(), 101, 90), 3);
}

TEST_F(DrawingTest, PortraitShowsTheSelectedCreatureWhileInPlay) {
    Place(Leader, 105, 100);
    Place(Digger, 205, 100);
    Game.SelectedCreature = KindNumber(Digger);
    StepFrame();
    EXPECT_EQ(Pixel(WorkPage(), 155, 0), 6); // the Digger's frame
    FillPage(0, WorkPage());
    Game.Creatures[KindNumber(Digger)].life = 0;
    // The selection leaves a lost creature one frame later, so no other portrait takes its place
    // in this frame.
    StepFrame();
    EXPECT_EQ(Pixel(WorkPage(), 155, 0), 0);
}

TEST_F(DrawingTest, CountersDrawDigitsFourColumnsApart) {
    DrawCounters(12, 936, WorkPage());
    // Each glyph is 5 wide; the next digit covers its last column.
    const std::string expected = "....BBBBCCCCC"; // level 12 from column 140
    for (int i = 0; i < static_cast<int>(expected.size()); ++i)
        EXPECT_EQ(Pixel(WorkPage(), 140 + i, 4), expected[i] == '.' ? 0 : expected[i] - '0' + 1) << i;
    const std::string seconds = "....JJJJDDDDGGGGG";
    for (int i = 0; i < static_cast<int>(seconds.size()); ++i)
        EXPECT_EQ(Pixel(WorkPage(), 213 + i, 4), seconds[i] == '.' ? 0 : seconds[i] - '0' + 1) << i;
    EXPECT_EQ(Pixel(WorkPage(), 230, 4), 0);
    // The first digit stands at column 144 or 217 whatever the length of the number, so this 7
    // lands where the 1 of 12 stood.
    DrawCounters(7, 0, WorkPage());
    EXPECT_EQ(Pixel(WorkPage(), 144, 4), 'H' - '0' + 1);
    EXPECT_EQ(Pixel(WorkPage(), 217, 4), 'A' - '0' + 1);
}

} // namespace
