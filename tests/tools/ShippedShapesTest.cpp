// The shipped shapes of terrain changes, tried by the game's own creatures.
#include <filesystem>

#include "game/CreatureUpdate.h"
#include "game/GameFixture.h"

namespace {

// The row of rock that everything stands on. A creature's box is 11 high, so one standing here has
// y = 150 - 11 = 139.
constexpr int FloorRow = 150;

class ShippedShapesTest : public GameTest {
  protected:
    void SetUp() override {
        // The base set-up comes first because the copy needs its folder. The shipped shapes go
        // into the test's own data folder, from which the game then loads them.
        GameTest::SetUp();
        std::filesystem::copy_file(std::filesystem::path(PIBBETS_DATA_DIR) / "Objects.Spr",
                                   folder / "data" / "Objects.Spr");
        ASSERT_EQ(LoadSpriteSet("Objects.Spr", Game.ObjectSprites), 6);
        Ground(0, FloorRow, 319, FloorRow, Terrain::Rock);
    }
    static Creature& Worker(CreatureKind k, int px, uint8_t facing) {
        Creature& c = Place(k, px, FloorRow - 1);
        SetKindConstants();
        if (facing == FacingLeft) {
            c.facing = FacingLeft;
            // The centre column is x + 5 facing right and x + 6 facing left, so one step back in x
            // keeps the centre where it was.
            c.x = static_cast<int16_t>(c.x - 1);
        }
        Game.SelectedCreature = KindNumber(k);
        return c;
    }
    // Frames until the creature is back to normal after one press of the action key.
    static int Act(CreatureKind k) {
        // The key is down for a single update, so one action is started and not repeated. That
        // update is counted as frame 1, and the limit of 1000 ends the wait if the creature never
        // gets back to Normal.
        Keyboard.KeyCtrl = 1;
        UpdateCreature(k, true);
        Keyboard.KeyCtrl = 0;
        int frames = 1;
        for (; frames < 1000 && Game.Creatures[KindNumber(k)].state != Normal; ++frames) UpdateCreature(k, true);
        return frames;
    }
};

TEST_F(ShippedShapesTest, BuilderRaisesAPlankRampItStandsOnEitherWay) {
    for (uint8_t facing : {FacingRight, FacingLeft}) {
        // Clears the ramp built in the first round, so both directions start from the bare floor.
        Ground(0, 0, 319, FloorRow - 1, Terrain::Air);
        Creature& c = Worker(Builder, 160, facing);
        Act(Builder);
        const int centre = c.x + (facing == FacingRight ? 5 : 6);
        // Standing on the floor is y = 139, so the builder must have risen at least 8 rows, to 131
        // or less.
        EXPECT_LE(c.y, FloorRow - 11 - 8) << int(facing);
        EXPECT_EQ(TerrainAt(centre, c.y + 11), Terrain::Earth) << int(facing);
        EXPECT_EQ(PixelAt(PicturePage(), centre, c.y + 11), 15) << "planks show as colour 15";
    }
}

TEST_F(ShippedShapesTest, TunnellerCutsACreatureHighPassageThroughEarthEitherWay) {
    for (uint8_t facing : {FacingRight, FacingLeft}) {
        Ground(0, 0, 319, FloorRow - 1, Terrain::Air);
        Ground(116, FloorRow - 20, 145, FloorRow - 1, Terrain::Earth);
        Creature& c = Worker(Tunneller, facing == FacingRight ? 110 : 152, facing);
        Keyboard.KeyCtrl = 1;
        int frames = 0;
        // The wall spans columns 116 to 145. The tunneller is through when its whole box is beyond
        // it: x at 146 or more going right, x + 10 at 115 or less going left.
        while (frames < 24 * 100 && (facing == FacingRight ? c.x < 146 : c.x + 10 > 115)) {
            UpdateCreature(Tunneller, true);
            ++frames;
        }
        Keyboard.KeyCtrl = 0;
        EXPECT_LT(frames, 24 * 100) << "through the wall, facing " << int(facing);
        EXPECT_EQ(c.y, FloorRow - 11);
        // The passage takes rows 139 to 149. Row 144 lies inside it, row 138 is the first above
        // it, and row 150 is the rock below, which must not be cut.
        EXPECT_EQ(TerrainAt(130, FloorRow - 6), Terrain::Air);
        EXPECT_EQ(TerrainAt(130, FloorRow - 12), Terrain::Earth) << "the roof stays";
        EXPECT_EQ(TerrainAt(130, FloorRow), Terrain::Rock);
    }
}

TEST_F(ShippedShapesTest, DiggerGoesDownThroughEarthToRock) {
    Ground(0, FloorRow - 30, 319, FloorRow - 1, Terrain::Earth);
    Creature& c = Place(Digger, 160, FloorRow - 31);
    SetKindConstants();
    Game.SelectedCreature = KindNumber(Digger);
    // Each action digs part of the way, so it is repeated until the digger stands on the rock. The
    // limit of 40 ends the loop if it gets stuck.
    for (int i = 0; i < 40 && c.y < FloorRow - 11; ++i) Act(Digger);
    EXPECT_EQ(c.y, FloorRow - 11);
    EXPECT_EQ(TerrainAt(c.x + 5, FloorRow - 20), Terrain::Air);
    EXPECT_EQ(TerrainAt(c.x - 1, FloorRow - 20), Terrain::Earth) << "the hole is as wide as the digger";
}

TEST_F(ShippedShapesTest, BlasterCraterOpensTheGroundUnderIt) {
    Ground(0, FloorRow - 30, 319, FloorRow - 1, Terrain::Earth);
    Creature& c = Place(Blaster, 160, FloorRow - 31);
    SetKindConstants();
    Game.SelectedCreature = KindNumber(Blaster);
    // Kept from before the blast, since the blaster falls afterwards and the crater is measured
    // from where it stood.
    const int startX = c.x, startY = c.y;
    Act(Blaster);
    for (int i = 0; i < 20; ++i) UpdateCreature(Blaster, false);
    EXPECT_GE(c.y, startY + 5) << "it falls into its crater";
    // Row y + 11 is the first under the blaster's feet, so startY + 12 is the second row of earth
    // and startY + 18 the eighth. The column tested lies three to the left of its box.
    EXPECT_EQ(TerrainAt(startX - 3, startY + 12), Terrain::Air) << "the crater is wider than the blaster";
    EXPECT_EQ(TerrainAt(startX + 5, startY + 18), Terrain::Earth) << "and has a bottom";
}

} // namespace
