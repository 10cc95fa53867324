/*
 * Runs UpdateCreature for one kind at a time and covers what the ground does to a creature:
 * landing, climbing, water, lifts, switches, exits and the edge of the playing area. Frames leaves
 * the creature disabled by default, so tests that steer pass true. A dying or leaving creature
 * keeps its life until its last frame, and the counters, the clock and the events follow at that
 * point. The gesture tests turn this round: they update the Builder and watch all six creatures.
 */
#include "game/CreatureUpdate.h"

#include <map>
#include <set>

#include "game/Creatures.h"
#include "GameFixture.h"
#include "platform/Runtime.h"

namespace {

using CreatureUpdateTest = GameTest;

constexpr int FloorRow = 150;

void Frames(CreatureKind k, int count, bool enabled = false) {
    for (int i = 0; i < count; ++i) UpdateCreature(k, enabled);
}

TEST_F(CreatureUpdateTest, FallOf109RowsIsSurvivedAnd110KillsOnEveryLandingColour) {
    for (uint8_t colour : {7, 8, 9, 11, 12, 13}) {
        for (int rows : {109, 110}) {
            StartAfresh();
            Ground(0, FloorRow, 319, FloorRow, colour);
            // Starting this many rows up takes as many frames to come down and one more for the
            // landing to be judged, so after the first batch the creature is still Normal with the
            // full count.
            Creature& c = Place(Digger, 100, FloorRow - 1 - rows);
            Frames(Digger, rows);
            EXPECT_EQ(c.fallDistance, rows);
            EXPECT_EQ(c.state, Normal);
            Frames(Digger, 1);
            const bool dies = rows == 110 || colour == Terrain::Deadly;
            EXPECT_EQ(c.state, dies ? Dying : Normal) << int{colour} << " " << rows;
            // A fatal landing leaves 110 in fallDistance whatever the height, as after 109 rows
            // onto deadly ground; a survived one clears it.
            EXPECT_EQ(c.fallDistance, dies ? 110 : 0) << int{colour} << " " << rows;
            EXPECT_EQ(c.life, 20);
        }
    }
}

TEST_F(CreatureUpdateTest, FatalLandingEndsInTheLossWithTheClockHalved) {
    OpenEvents();
    Ground(0, FloorRow, 319, FloorRow, Terrain::Rock);
    Creature& c = Place(Builder, 100, FloorRow - 1 - 120);
    Place(Leader, 50, FloorRow - 1);
    Frames(Builder, 121);
    ASSERT_EQ(c.state, Dying);
    EXPECT_EQ(c.frame, 12);
    // Life stays at 20 while the creature is dying and drops to 0 in the 17th frame after the
    // landing. The clock halves with it, from 1000 to 500.
    Frames(Builder, 16);
    EXPECT_EQ(c.life, 20);
    Frames(Builder, 1);
    EXPECT_EQ(c.life, 0);
    EXPECT_EQ(Game.CreaturesLeft, 1);
    EXPECT_EQ(Game.TimeLeft, 500);
    EXPECT_EQ(EventLines(),
              std::vector<std::string>{"\"event\":\"creature-lost\",\"creature\":3,\"cause\":\"landing\"}"});
}

TEST_F(CreatureUpdateTest, WalkingOntoDeadlyGroundKills) {
    Ground(0, FloorRow, 319, FloorRow, Terrain::Rock);
    Ground(110, FloorRow, 120, FloorRow, Terrain::Deadly);
    Creature& c = Place(Leader, 100, FloorRow - 1);
    Keyboard.ArrowPad[6] = 1;
    // The ground is read under the middle column, x + 5. Nine steps bring that from 100 to 109;
    // the tenth reaches 110, and the same frame turns the state to Dying.
    Frames(Leader, 9, true);
    EXPECT_EQ(c.state, Normal);
    Frames(Leader, 1, true);
    EXPECT_EQ(c.state, Dying);
}

TEST_F(CreatureUpdateTest, StepsUpToFiveRowsAreClimbedAndSixStopTheWalk) {
    for (int h = 1; h <= 6; ++h) {
        StartAfresh();
        Ground(0, FloorRow, 319, FloorRow, Terrain::Rock);
        Ground(110, FloorRow - h, 200, FloorRow - 1, Terrain::Rock);
        Creature& c = Place(Leader, 100, FloorRow - 1);
        Keyboard.ArrowPad[6] = 1;
        Frames(Leader, 9, true);
        EXPECT_EQ(c.y, FloorRow - 11) << h;
        // The tenth step meets the block at column 110. Up to five rows, x and y change together
        // in this one frame; at six both stay, x at 104.
        Frames(Leader, 1, true);
        EXPECT_EQ(c.y, FloorRow - 11 - (h < 6 ? h : 0)) << h;
        EXPECT_EQ(c.x, h < 6 ? 105 : 104) << h;
        EXPECT_EQ(c.fallDistance, 0);
    }
}

TEST_F(CreatureUpdateTest, SteeringWorksWhileFallingUpTo20RowsAndNotWhileCtrlIsHeld) {
    struct Case {
        uint8_t fallen;
        uint8_t ctrl;
        int moved;
    };
    // The count before the frame decides: 19 still lets the creature move, 20 does not. Ctrl
    // blocks the step too, even for the Leader, which starts no action with it.
    for (const Case k : {Case{0, 0, 1}, Case{19, 0, 1}, Case{20, 0, 0}, Case{0, 1, 0}}) {
        Creature& c = Place(Leader, 100, 60);
        c.fallDistance = k.fallen;
        Keyboard.ArrowPad[6] = 1;
        Keyboard.KeyCtrl = k.ctrl;
        Frames(Leader, 1, true);
        EXPECT_EQ(c.x, 95 + k.moved) << int{k.fallen};
        EXPECT_EQ(c.y, 51);
    }
}

TEST_F(CreatureUpdateTest, DisabledCreatureIgnoresTheArrowsAndStandingOnPlainGroundKeepsTheFallCount) {
    Ground(0, FloorRow, 319, FloorRow, 5);
    Creature& c = Place(Leader, 100, FloorRow - 1);
    c.fallDistance = 30;
    Keyboard.ArrowPad[6] = 1;
    Frames(Leader, 3, false);
    EXPECT_EQ(c.x, 95);
    // Being enabled does not help here: colour 5 carries the creature but leaves fallDistance at
    // 30, beyond the steering limit, so the arrow still has no effect.
    Frames(Leader, 3, true);
    EXPECT_EQ(c.x, 95);
    EXPECT_EQ(c.fallDistance, 30);
}

TEST_F(CreatureUpdateTest, WaterDrownsAfter20FramesUnlessRefilledOrInTestMode) {
    OpenEvents();
    Ground(0, FloorRow, 319, FloorRow, Terrain::Water);
    Creature& c = Place(Leader, 100, FloorRow - 5);
    // Four frames bring the feet to row 149 and the fifth touches the water, which takes the first
    // point of life. A single frame on earth later restores all 20.
    Frames(Leader, 5);
    EXPECT_EQ(c.fallDistance, 0); // the splash ends the fall
    EXPECT_EQ(c.life, 19);
    Frames(Leader, 10);
    Ground(0, FloorRow, 319, FloorRow, Terrain::Earth);
    Frames(Leader, 1);
    EXPECT_EQ(c.life, 20);
    Ground(0, FloorRow, 319, FloorRow, Terrain::Water);
    Frames(Leader, 19);
    EXPECT_EQ(c.life, 1);
    EXPECT_TRUE(c.frame == 10 || c.frame == 11);
    Frames(Leader, 1);
    EXPECT_EQ(c.life, 0);
    EXPECT_EQ(Game.CreaturesLeft, 0);
    EXPECT_EQ(Game.TimeLeft, 500);
    EXPECT_EQ(EventLines(),
              std::vector<std::string>{"\"event\":\"creature-lost\",\"creature\":1,\"cause\":\"water\"}"});

    Creature& d = Place(Digger, 200, FloorRow - 1);
    Game.TestMode = 1;
    Frames(Digger, 100);
    EXPECT_EQ(d.life, 20);
}

TEST_F(CreatureUpdateTest, LiftRaisesTwoRowsAFrame) {
    Ground(95, 80, 105, FloorRow, Terrain::Lift);
    Creature& c = Place(Leader, 100, FloorRow - 1);
    c.fallDistance = 7;
    Frames(Leader, 10);
    EXPECT_EQ(c.y, FloorRow - 11 - 20);
    EXPECT_EQ(c.fallDistance, 0);
}

TEST_F(CreatureUpdateTest, TestFlightAndUpLiftCreaturesOnlyInTestMode) {
    Creature& c = Place(Leader, 100, 100);
    Keyboard.KeyAlt = 1;
    Keyboard.ArrowPad[8] = 1;
    Frames(Leader, 1, true);
    EXPECT_EQ(c.y, 91); // falls one row
    Game.TestMode = 1;
    Frames(Leader, 1, true);
    EXPECT_EQ(c.y, 89); // up 1 by Alt, 2 by Up, down 1 falling
    // The first frame had already counted one row. Finding 1 again shows that the lift cleared the
    // count before this frame's row was added.
    EXPECT_EQ(c.fallDistance, 1);
}

TEST_F(CreatureUpdateTest, SwitchesWorkOncePerLevelOnAllThreePagesAndOnlyForTheSwitchWorker) {
    Ground(0, FloorRow, 319, FloorRow, Terrain::Rock);
    Ground(98, FloorRow, 102, FloorRow, Terrain::BridgeSwitch);
    Ground(198, FloorRow, 202, FloorRow, Terrain::WallSwitch);
    Ground(10, 60, 20, 60, Terrain::BridgeAir);
    Ground(30, 60, 40, 62, Terrain::SwitchWall);
    Paint(PicturePage(), 0, 0, 319, 199, 44);
    Paint(BackgroundPage(), 0, 0, 319, 199, 55);
    Place(Leader, 100, FloorRow - 1);
    Place(SwitchWorker, 300, FloorRow - 1);
    Frames(Leader, 1);
    EXPECT_EQ(Pixel(TerrainPage(), 15, 60), Terrain::BridgeAir);
    EXPECT_EQ(Game.BridgeSwitchUsed, 0);

    // Moved by hand instead of placed again, so the creature counters stay as they are. x = 95
    // puts its middle on column 100, inside the bridge switch.
    Creature& w = Game.Creatures[KindNumber(SwitchWorker)];
    w.x = 95;
    Frames(SwitchWorker, 1);
    EXPECT_EQ(Game.BridgeSwitchUsed, 1);
    EXPECT_EQ(Pixel(TerrainPage(), 15, 60), Terrain::Earth);
    EXPECT_EQ(Pixel(PicturePage(), 15, 60), 15);
    EXPECT_EQ(Pixel(VgaScreen, 15, 60), 15);
    EXPECT_EQ(Pixel(PicturePage(), 15, 61), 44);
    EXPECT_EQ(Pixel(TerrainPage(), 35, 61), Terrain::SwitchWall);

    // Bridge pixels drawn after the switch was used stay as they are, since BridgeSwitchUsed rules
    // out a second run.
    Ground(10, 70, 20, 70, Terrain::BridgeAir);
    Frames(SwitchWorker, 1);
    EXPECT_EQ(Pixel(TerrainPage(), 15, 70), Terrain::BridgeAir);

    w.x = 195;
    Frames(SwitchWorker, 1);
    EXPECT_EQ(Game.WallSwitchUsed, 1);
    EXPECT_EQ(Pixel(TerrainPage(), 35, 61), Terrain::Air);
    EXPECT_EQ(Pixel(PicturePage(), 35, 61), 55);
    EXPECT_EQ(Pixel(VgaScreen, 35, 61), 55);
    EXPECT_EQ(Pixel(PicturePage(), 35, 63), 44);
}

TEST_F(CreatureUpdateTest, ExitRestartsTheLeavingWhileTouchedThenSavesTheCreature) {
    OpenEvents();
    Ground(0, FloorRow, 319, FloorRow + 2, Terrain::Exit);
    Ground(0, FloorRow + 3, 319, FloorRow + 3, Terrain::Rock);
    Creature& c = Place(Blaster, 100, FloorRow - 1);
    Keyboard.ArrowPad[6] = 1;
    Game.SelectedCreature = KindNumber(Blaster);
    // The exit does not hold the creature up: it sinks a row a frame, y from 139 to 142, until
    // rock lies below. Each touch starts the leaving again, so the way to the end is counted from
    // the last touch.
    Frames(Blaster, 3, true);
    EXPECT_EQ(c.state, Leaving);
    EXPECT_EQ(c.x, 95); // the sideways step is undone
    EXPECT_EQ(c.y, FloorRow - 10 + 2);
    EXPECT_EQ(c.frame, 15);
    Frames(Blaster, 14); // the first leaving frame was shortened by the restarts
    EXPECT_EQ(c.life, 20);
    Frames(Blaster, 1);
    EXPECT_EQ(c.life, 0);
    EXPECT_EQ(Game.CreaturesSaved, 1);
    // Saving does not lower CreaturesLeft, unlike a loss.
    EXPECT_EQ(Game.CreaturesLeft, 1);
    EXPECT_EQ(EventLines(), std::vector<std::string>{"\"event\":\"creature-saved\",\"creature\":5}"});
}

TEST_F(CreatureUpdateTest, LeavingThePlayingAreaLosesTheCreatureOnce) {
    OpenEvents();
    Creature& c = Place(Leader, 100, 197);
    // With two creatures in play, one loss would leave 1. The 0 comes from F10, which clears the
    // count, and the loss in the same frame does not take it below that.
    Place(Digger, 150, 100);
    Keyboard.FunctionKeys[10] = 1; // the give-up count of 0 stays at 0
    Frames(Leader, 1);
    EXPECT_EQ(c.life, 0);
    EXPECT_EQ(Game.CreaturesLeft, 0);
    EXPECT_EQ(Game.TimeLeft, 500);
    Frames(Leader, 1);
    EXPECT_EQ(Game.TimeLeft, 500);
    EXPECT_EQ(EventLines(), std::vector<std::string>{"\"event\":\"creature-lost\",\"creature\":1,\"cause\":\"area\"}"});
}

TEST_F(CreatureUpdateTest, ActionKeyStartsOnlyTheSelectedWorkersAction) {
    struct Case {
        CreatureKind selected;
        CreatureState state;
    };
    for (const Case k :
         {Case{Leader, Normal}, Case{Tunneller, Action}, Case{Blaster, Action}, Case{SwitchWorker, Normal}}) {
        StartAfresh();
        Ground(0, FloorRow, 319, FloorRow, Terrain::Rock);
        Creature& c = Place(k.selected, 100, FloorRow - 1);
        SetKindConstants();
        Game.SelectedCreature = KindNumber(k.selected);
        Keyboard.KeyCtrl = 1;
        Frames(k.selected, 1, true);
        EXPECT_EQ(c.state, k.state) << int{KindNumber(k.selected)};
    }
}

// Six creatures standing on a floor; only the Builder's update runs, so every change of state
// elsewhere is a gesture it drew. Each one seen is put back to normal.
class GestureTest : public CreatureUpdateTest {
  protected:
    using Seen = std::map<std::pair<CreatureKind, CreatureState>, int>;
    Seen Watch(CreatureKind selected, int frames) {
        Ground(0, FloorRow, 319, FloorRow, Terrain::Rock);
        for (uint8_t k = 1; k <= 6; ++k) Place(KindOf(k), 20 + 40 * k, FloorRow - 1);
        Game.SelectedCreature = KindNumber(selected);
        Seen seen;
        for (int i = 0; i < frames; ++i) {
            Frames(Builder, 1);
            int changed = 0;
            for (uint8_t k = 1; k <= 6; ++k) {
                Creature& c = Game.Creatures[k];
                if (c.state == Normal) continue;
                ++changed;
                ++seen[{KindOf(k), c.state}];
                // The watched creatures are not updated and would keep their gesture, so without
                // this reset the same one would be counted again in every later frame.
                InitCreature(c, c.x, c.y, FacingRight);
            }
            EXPECT_LE(changed, 1) << "one gesture a frame at most, frame " << i;
        }
        return seen;
    }
};

TEST_F(GestureTest, GesturesGoOnlyToTheirFixedTargetsAndNowAndThen) {
    const Seen seen = Watch(Builder, 200'000);
    const std::set<std::pair<CreatureKind, CreatureState>> targets{
        {SwitchWorker, Action}, {Leader, Action}, {Tunneller, Gesture}, {Digger, Gesture}, {Blaster, Gesture}};
    int total = 0;
    for (const auto& [target, count] : seen) {
        EXPECT_TRUE(targets.count(target)) << int{KindNumber(target.first)} << " " << int(target.second);
        total += count;
    }
    // Together with the membership test above, equal sizes mean that exactly these five pairs
    // occurred.
    EXPECT_EQ(seen.size(), targets.size()) << "every target in 200,000 frames";
    // About one frame in 2,000.
    EXPECT_GT(total, 50);
    // 200,000 frames give about 100 gestures; the limits allow half and double that.
    EXPECT_LT(total, 200);
}

TEST_F(GestureTest, ASelectedTargetIsLeftAloneButTheSwitchWorkerStillCries) {
    for (const CreatureKind selected : {Leader, Tunneller, Digger, Blaster, SwitchWorker}) {
        // This also sets the random seed back, so each selection is watched from the same starting
        // point.
        StartAfresh();
        const Seen seen = Watch(selected, 100'000);
        int onSelected = 0, onOthers = 0;
        for (const auto& [target, count] : seen) (target.first == selected ? onSelected : onOthers) += count;
        EXPECT_EQ(onSelected > 0, selected == SwitchWorker) << int{KindNumber(selected)};
        EXPECT_GT(onOthers, 0) << int{KindNumber(selected)};
    }
}

} // namespace
