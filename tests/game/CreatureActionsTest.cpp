/*
 * Drives the digging and building actions frame by frame on hand-drawn terrain, then compares the
 * terrain and picture pages pixel by pixel. Worker places and selects a creature, the test holds
 * or taps Ctrl, and Frames runs the updates. The frames in Game.ObjectSprites give the shape of
 * each change, so their sizes set the edges tested. A creature placed at (100, 149) facing right
 * has x = 95 and y = 139 and stands on row 150, and the expected numbers follow from that.
 */
#include "game/CreatureActions.h"

#include "game/CreatureUpdate.h"
#include "GameFixture.h"

namespace {

constexpr int FloorRow = 150;
constexpr uint8_t Scenery = 44, Sky = 55;

class CreatureActionsTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // MakeFrame turns '0' into colour 1, so these frames are opaque throughout. They act as
        // shapes: a bridge piece comes out as 15 in the picture, not as 1.
        Game.ObjectSprites[0] = SolidFrame(21, 16); // crater
        Game.ObjectSprites[1] = SolidFrame(12, 11); // tunnel right
        Game.ObjectSprites[2] = SolidFrame(12, 11); // tunnel left
        Game.ObjectSprites[3] = SolidFrame(11, 3);  // dig down
        Game.ObjectSprites[4] = SolidFrame(12, 1);  // bridge piece right
        Game.ObjectSprites[5] = SolidFrame(12, 1);  // bridge piece left
        Paint(PicturePage(), 0, 0, 319, 199, Scenery);
        Paint(BackgroundPage(), 0, 0, 319, 199, Sky);
    }
    Creature& Worker(CreatureKind k, int px, int py, uint8_t facing = FacingRight) {
        Creature& c = Place(k, px, py);
        SetKindConstants();
        if (facing == FacingLeft) {
            c.facing = FacingLeft;
            c.x = static_cast<int16_t>(px - 6);
        }
        Game.SelectedCreature = KindNumber(k);
        return c;
    }
    static void Frames(CreatureKind k, int count) {
        for (int i = 0; i < count; ++i) UpdateCreature(k, true);
    }
    // Whether a position shows the change on both pages: removed (background, air) or not.
    static bool Removed(int x, int y) {
        // True needs both pages to have changed. False says that at least one has not, so the rock
        // checks read the two pages separately.
        return Pixel(TerrainPage(), x, y) == Terrain::Air && Pixel(PicturePage(), x, y) == Sky;
    }
};

TEST_F(CreatureActionsTest, TunnellerCutsEarthButNotRockAndMovesOnlyWhenTheFrontWasOpen) {
    Ground(0, FloorRow, 319, FloorRow, Terrain::Rock);
    Ground(105, FloorRow - 11, 140, FloorRow - 1, Terrain::Earth);
    Ground(105, FloorRow - 11, 140, FloorRow - 11, Terrain::Rock);
    Creature& c = Worker(Tunneller, 100, FloorRow - 1);
    Keyboard.KeyCtrl = 1;
    // The cut comes in the last frame of a 24-frame cycle. It covers columns 95 to 106 and rows
    // 139 to 149; row 139 was redrawn as rock and has to survive.
    Frames(Tunneller, 23);
    EXPECT_EQ(Pixel(TerrainPage(), 106, FloorRow - 5), Terrain::Earth);
    Frames(Tunneller, 1);
    EXPECT_EQ(c.state, Normal);
    EXPECT_EQ(c.x, 95); // facing earth: cut without moving
    EXPECT_TRUE(Removed(106, FloorRow - 5));
    EXPECT_FALSE(Removed(107, FloorRow - 5));
    EXPECT_EQ(Pixel(TerrainPage(), 106, FloorRow - 11), Terrain::Rock);
    EXPECT_EQ(Pixel(PicturePage(), 106, FloorRow - 11), Scenery);
    EXPECT_EQ(Pixel(TerrainPage(), 106, FloorRow), Terrain::Rock);
    // Ctrl is still down, so three more cycles follow. Each cuts before it steps: from x = 95, 96
    // and 97 the cut reaches 106, 107 and 108, and the creature ends at 98 with 109 uncut.
    Frames(Tunneller, 24 * 3);
    EXPECT_EQ(c.x, 98); // held Ctrl: a column per cycle once the front is open
    EXPECT_TRUE(Removed(108, FloorRow - 5));
    EXPECT_FALSE(Removed(109, FloorRow - 5));

    Ground(0, 0, 319, 199, Terrain::Air);
    Ground(0, FloorRow, 319, FloorRow, Terrain::Rock);
    Ground(80, FloorRow - 11, 95, FloorRow - 1, Terrain::Rock);
    Creature& d = Worker(Tunneller, 100, FloorRow - 1, FacingLeft);
    d.x = 95;
    Frames(Tunneller, 24 * 2);
    EXPECT_EQ(d.x, 95);
    EXPECT_EQ(Pixel(TerrainPage(), 94, FloorRow - 5), Terrain::Rock);
}

TEST_F(CreatureActionsTest, DiggerDigsEarthUnderItByFacingAndNotRock) {
    struct Case {
        uint8_t facing;
        int firstColumn;
    };
    // With x = 95 in both cases, the 11-column hole centres on x + 5 facing right (95 to 105) and
    // on x + 6 facing left (96 to 106).
    for (const Case k : {Case{FacingRight, 95}, Case{FacingLeft, 96}}) {
        StartAfresh();
        Ground(0, FloorRow, 319, FloorRow + 5, Terrain::Earth);
        Ground(0, FloorRow + 6, 319, FloorRow + 6, Terrain::Rock);
        Creature& c = Worker(Digger, 100, FloorRow - 1, k.facing);
        c.x = 95;
        Keyboard.KeyCtrl = 1;
        Frames(Digger, 18);
        Keyboard.KeyCtrl = 0;
        EXPECT_EQ(c.state, Normal);
        for (int x = 90; x < 112; ++x) {
            const bool inside = x >= k.firstColumn && x < k.firstColumn + 11;
            EXPECT_EQ(Removed(x, FloorRow), inside) << x;
            EXPECT_EQ(Removed(x, FloorRow + 1), inside) << x;
        }
        // The frame is three rows high but opens just rows 150 and 151, because its top row lies
        // at 149, level with the feet.
        EXPECT_FALSE(Removed(100, FloorRow + 2));
        Frames(Digger, 2);
        EXPECT_EQ(c.y, FloorRow - 10 + 1); // falls into its hole
    }
    Ground(0, 0, 319, 199, Terrain::Air);
    Ground(0, FloorRow, 319, FloorRow, Terrain::Rock);
    Creature& d = Worker(Digger, 100, FloorRow - 1);
    Keyboard.KeyCtrl = 1;
    Frames(Digger, 18 * 3);
    EXPECT_EQ(d.y, FloorRow - 11);
    EXPECT_EQ(Pixel(TerrainPage(), 100, FloorRow), Terrain::Rock);
}

TEST_F(CreatureActionsTest, BlasterCraterOpensOnTheFourthFrameAndTheDeepFallKills) {
    Ground(0, 40, 319, 41, Terrain::Earth);
    Ground(0, 42, 319, 60, Terrain::SoftAir);
    Ground(0, 190, 319, 190, Terrain::Rock);
    Creature& c = Worker(Blaster, 100, 39);
    Keyboard.KeyCtrl = 1;
    Frames(Blaster, 1);
    Keyboard.KeyCtrl = 0;
    Frames(Blaster, 30);
    EXPECT_EQ(Pixel(TerrainPage(), 100, 40), Terrain::Earth);
    Frames(Blaster, 1);
    EXPECT_EQ(c.frame, 21);
    // The 21 x 16 crater starts at x - 5 and y - 2, so it spans columns 90 to 110 and rows 27 to
    // 42: both earth rows and the first row of soft air.
    EXPECT_TRUE(Removed(90, 40));
    EXPECT_TRUE(Removed(110, 41));
    EXPECT_EQ(Pixel(PicturePage(), 90, 27), Scenery); // air is left alone
    EXPECT_FALSE(Removed(111, 41));
    EXPECT_EQ(Pixel(TerrainPage(), 100, 42), Terrain::Air); // soft air is diggable too
    EXPECT_EQ(Pixel(TerrainPage(), 100, 43), Terrain::SoftAir);
    EXPECT_EQ(c.y, 29); // held in place while the action runs
    Frames(Blaster, 12);
    EXPECT_EQ(c.state, Normal);
    for (int i = 0; i < 200 && c.state == Normal; ++i) Frames(Blaster, 1);
    EXPECT_EQ(c.state, Dying);
    EXPECT_EQ(c.y, 190 - 11);
}

TEST_F(CreatureActionsTest, BuilderLaysRisingStepsAndStepsBackOffTheLast) {
    Ground(0, FloorRow, 319, FloorRow, Terrain::Rock);
    Ground(100, FloorRow - 3, 100, FloorRow - 3, Terrain::Rock);
    Creature& c = Worker(Builder, 100, FloorRow - 1);
    Keyboard.KeyCtrl = 1;
    Frames(Builder, 1);
    Keyboard.KeyCtrl = 0;
    // Piece k covers columns 95 + k to 106 + k on row 149 - k. One tap of Ctrl starts the whole
    // run; the key need not stay down.
    Frames(Builder, 17);
    EXPECT_EQ(Pixel(TerrainPage(), 95, FloorRow - 1), Terrain::Earth);
    EXPECT_EQ(Pixel(PicturePage(), 106, FloorRow - 1), 15);
    EXPECT_EQ(Pixel(TerrainPage(), 107, FloorRow - 1), Terrain::Air);
    EXPECT_EQ(c.x, 96);
    EXPECT_EQ(c.y, FloorRow - 12);
    // Ten steps would give x = 105 and y = 129; the step back at the end makes it 104 and 130.
    Frames(Builder, 18 * 9);
    EXPECT_EQ(c.state, Normal);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(Pixel(TerrainPage(), 95 + k, FloorRow - 1 - k), Terrain::Earth) << k;
    EXPECT_EQ(Pixel(TerrainPage(), 100, FloorRow - 3), Terrain::Rock); // only over open terrain
    EXPECT_EQ(Pixel(PicturePage(), 100, FloorRow - 3), Scenery);
    EXPECT_EQ(c.x, 95 + 9);
    EXPECT_EQ(c.y, FloorRow - 11 - 9);
}

TEST_F(CreatureActionsTest, BuilderStopsAtAWallBackWhereItStood) {
    Ground(0, FloorRow, 319, FloorRow, Terrain::Rock);
    Ground(103, 20, 140, FloorRow, Terrain::Rock);
    Creature& c = Worker(Builder, 100, FloorRow - 1);
    Keyboard.KeyCtrl = 1;
    Frames(Builder, 1);
    Keyboard.KeyCtrl = 0;
    int frames = 1;
    for (; frames < 18 * 10 && c.state != Normal; ++frames) Frames(Builder, 1);
    // Three steps up, the fourth cycle held in the wall column, then the step back.
    EXPECT_EQ(frames, 18 * 4);
    EXPECT_EQ(c.actionCount, 0);
    // Three steps bring x to 98, whose middle column, 103, is the first of the wall. One step back
    // gives x = 97 and y = 137.
    EXPECT_EQ(c.x, 97);
    EXPECT_EQ(c.y, FloorRow - 13);
    Frames(Builder, 30);
    EXPECT_EQ(c.state, Normal);
    EXPECT_EQ(Pixel(TerrainPage(), 95, FloorRow - 1), Terrain::Earth);
}

TEST_F(CreatureActionsTest, BridgePieceReplacesAnExitAndFacesLeft) {
    Ground(0, FloorRow, 319, FloorRow, Terrain::Rock);
    Ground(80, FloorRow - 1, 90, FloorRow - 1, Terrain::Exit);
    Creature& c = Worker(Builder, 100, FloorRow - 1, FacingLeft);
    c.x = 85;
    Keyboard.KeyCtrl = 1;
    Frames(Builder, 1);
    Keyboard.KeyCtrl = 0;
    Frames(Builder, 17);
    // An exit counts as open terrain for a piece, unlike rock. Facing left the piece also starts
    // at x, so column 84 keeps its exit.
    EXPECT_EQ(Pixel(TerrainPage(), 85, FloorRow - 1), Terrain::Earth);
    EXPECT_EQ(Pixel(TerrainPage(), 90, FloorRow - 1), Terrain::Earth);
    EXPECT_EQ(Pixel(TerrainPage(), 84, FloorRow - 1), Terrain::Exit);
    EXPECT_EQ(c.x, 84);
    EXPECT_EQ(c.y, FloorRow - 12);
}

} // namespace
