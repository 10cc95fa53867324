/*
 * Moves one creature through a frame: keys first, then the climb over uneven ground, then a single
 * look at the terrain, on which falling, switches, exits, keys for actions, animation, swimming
 * and lifts all depend. The order matters, because the probes must see the position after walking
 * and climbing, and later steps keep using them even when the fall has moved the creature a row. A
 * state set along the way takes effect in Animate in the same frame. The checks for leaving the
 * area and the limits on x come last, after all movement.
 */
#include "game/CreatureUpdate.h"

#include "game/CreatureActions.h"
#include "game/Creatures.h"
#include "game/GameState.h"
#include "game/TerrainMap.h"
#include "input/Keyboard.h"
#include "platform/Runtime.h"
#include "platform/Vga.h"

using enum CreatureKind;
using enum CreatureState;

namespace {

constexpr uint8_t FatalFall = 110;
constexpr uint8_t SteerableFall = 20;
constexpr uint8_t LoudLanding = 20;
constexpr uint8_t FullLife = 20;
constexpr int TooHighStep = 6;
constexpr int GroundRow = FeetRow + 1; // what it stands on
constexpr int FrontRow = 5;            // where it meets a wall
constexpr int FrontRight = 10, FrontLeft = 0;
// Below this row or right of this column the ground is not looked at.
constexpr int LastProbedRow = ScreenHeight - 1, LastProbedColumn = ScreenWidth - 1;
constexpr int TopOfArea = 2, BottomOfArea = 188; // outside them the creature is lost
constexpr int RightmostX = 309;
constexpr uint8_t FirstSwimFrame = 10, LastSwimFrame = 11;
constexpr int LiftRise = 2;
constexpr int TestModeRise = 2;        // the up arrow in test mode
constexpr uint8_t GestureFall = 10;    // no gesture after a fall longer than this
constexpr uint16_t GestureOdds = 2000; // one frame in this many

struct Probes {
    uint8_t ground = Terrain::Air;
    uint8_t front = Terrain::Air;
};

int CentreColumn(const Creature& c) { return c.x + (c.facing == FacingRight ? CentreRight : CentreLeft); }

void Move(int16_t& value, int by) { value = static_cast<int16_t>(value + by); }

void Turn(Creature& c, uint8_t facing) {
    if (c.facing == facing) return;
    c.facing = facing;
    SetWalkingFrames(c);
}

// Ctrl holds the creature still, as it starts an action in TakeKeys. From a fall of 20 rows on the
// keys no longer steer. In test mode the up arrow lifts by 2, so in open air, where FallAndLand
// takes 1 back, the net rise is 1.
void Steer(Creature& c, bool enabled) {
    if (!enabled || c.state != Normal || Keyboard.KeyCtrl || c.fallDistance >= SteerableFall) return;
    if (Keyboard.ArrowPad[8] && Game.TestMode) Move(c.y, -TestModeRise);
    if (Keyboard.ArrowPad[6]) {
        Turn(c, FacingRight);
        Move(c.x, 1);
    } else if (Keyboard.ArrowPad[4]) {
        Turn(c, FacingLeft);
        Move(c.x, -1);
    }
}

void ClimbStep(CreatureKind k, Creature& c, int16_t oldX, int16_t oldY) {
    const int centre = CentreColumn(c);
    if (IsStepOpen(TerrainAt(centre, c.y + FeetRow))) return;
    // Finds the first open row above the feet. With ground at y + 10 and y + 9 and air at y + 8, h
    // is 2 and the creature rises 2 rows. Up to 5 can be climbed; at 6 a walking creature meets a
    // wall and its sideways step is undone.
    int h = 1;
    while (h < TooHighStep && !IsStepOpen(TerrainAt(centre, c.y + FeetRow - h))) ++h;
    if (h == TooHighStep && c.state == Normal) c.x = oldX;
    else Move(c.y, -h);
    // Setting the count to its limit makes the next EndActionCycle the last, so the current piece
    // is still laid. The position is restored because the climb above may have raised the builder.
    if (k == Builder && c.state != Normal) {
        // A wall or ceiling ends the bridge with the cycle in progress.
        c.actionCount = c.actionRepeats;
        c.y = oldY;
        c.x = oldX;
    }
}

// Off the bottom or the right edge the probes are not taken and read as air.
Probes TakeProbes(const Creature& c) {
    Probes p;
    if (c.y + GroundRow >= LastProbedRow || c.x + CentreLeft >= LastProbedColumn) return p;
    p.ground = TerrainAt(CentreColumn(c), c.y + GroundRow);
    p.front = TerrainAt(c.x + (c.facing == FacingRight ? FrontRight : FrontLeft), c.y + FrontRow);
    return p;
}

void FallAndLand(CreatureKind k, Creature& c, uint8_t ground) {
    if (IsFallOpen(ground) && c.y < LastProbedRow) {
        Move(c.y, 1);
        // The count stops at 111, just past FatalFall, so a long fall cannot wrap round to a
        // harmless value.
        if (c.fallDistance <= FatalFall) ++c.fallDistance;
    }
    if (ground == Terrain::Deadly) c.fallDistance = FatalFall;
    if (!IsLandingColour(ground)) return;
    if (c.fallDistance < FatalFall) {
        if (c.fallDistance > LoudLanding) PlayGameSample(SampleNo::Land);
        c.life = FullLife;
        // fallDistance is not cleared on a fatal landing, so this branch is reached again while
        // the creature lies there; the test for Dying keeps the animation from starting over.
        c.fallDistance = 0;
    } else if (c.state != Dying) {
        SetCreatureState(k, Dying);
        PlayGameSample(KindOf(Game.SelectedCreature) == Blaster ? SampleNo::Boom : SampleNo::Splat);
    }
}

// A creature stands on a switch for many frames; the Used flags make the sound and the terrain
// change happen once.
void WorkSwitches(CreatureKind k, uint8_t ground) {
    if (k != SwitchWorker) return;
    if (ground == Terrain::BridgeSwitch && !Game.BridgeSwitchUsed) {
        Game.BridgeSwitchUsed = 1;
        PlayGameSample(SampleNo::Tick);
        RecolourTerrain(Terrain::BridgeAir, BridgePictureColour, Terrain::Earth, TerrainPage(), PicturePage());
    }
    if (ground == Terrain::WallSwitch && !Game.WallSwitchUsed) {
        Game.WallSwitchUsed = 1;
        PlayGameSample(SampleNo::Tick);
        RemoveTerrainColour(Terrain::SwitchWall, Terrain::Air, TerrainPage(), BackgroundPage(), PicturePage());
    }
}

void TakeKeys(const Creature& c, bool enabled, uint8_t ground) {
    const CreatureKind s = KindOf(Game.SelectedCreature);
    // When the selected kind is not the Leader, StepFrame enables that creature alone, so c is the
    // one that starts its action. Requiring Normal keeps a landing that has just turned fatal from
    // being replaced by an action.
    if (Keyboard.KeyCtrl && enabled && ground != Terrain::Water && c.state == Normal && s >= Tunneller && s <= Blaster)
        SetCreatureState(s, Action);
    if (Keyboard.FunctionKeys[10]) {
        Game.CreaturesLeft = 0;
        Game.GaveUp = 1;
    }
}

void AdvanceFrame(Creature& c) {
    if (++c.tick < c.frameTicks[c.frame]) return;
    c.tick = 0;
    ++c.frame;
}

void Animate(CreatureKind k, Creature& c, int16_t oldX, const Probes& p) {
    if (c.state != Normal) {
        StepCreatureAction(k, oldX, c.state, p.front != Terrain::Earth && p.front != Terrain::Rock);
    } else if (p.ground != Terrain::Water) {
        // Standing still shows the first walking picture. In water this is left to Swim, which has
        // frames of its own.
        if (c.x == oldX) {
            c.frame = c.firstFrame;
            return;
        }
        AdvanceFrame(c);
        if (c.frame > c.lastFrame) c.frame = c.firstFrame;
    }
}

void Swim(CreatureKind k, Creature& c, uint8_t ground) {
    if (ground != Terrain::Water || c.state != Normal) return;
    // Only the first frame in water has a fall to end, so the splash sounds once per plunge.
    if (c.fallDistance != 0) PlayGameSample(SampleNo::Splash);
    c.fallDistance = 0;
    AdvanceFrame(c);
    // A walking frame number becomes 10 on entry; after that the frames go 10, 11, and 12 is
    // turned back to 10.
    if (c.frame != FirstSwimFrame && c.frame != LastSwimFrame) c.frame = FirstSwimFrame;
    // Out of play already (its dying ended this frame): nothing left to drown.
    if (Game.TestMode || c.life == 0) return;
    // Each frame in water costs one life: from the full 20 the creature drowns in the 20th. A
    // landing that is not fatal fills it up again.
    if (--c.life == 0) LoseCreature(k, "water");
}

void DrawGesture(const Creature& c, uint8_t ground) {
    if (Random(GestureOdds) != 0 || ground == Terrain::Water || c.fallDistance > GestureFall) return;
    struct Target {
        CreatureKind creature;
        CreatureState state;
    };
    static constexpr Target Targets[6] = {
        {KindOf(0), Normal},  {SwitchWorker, Action}, {Leader, Action},
        {Tunneller, Gesture}, {Digger, Gesture},      {Blaster, Gesture},
    };
    // The + 1 skips entry 0. The new state goes to the creature drawn here, whichever one is being
    // updated; apart from the SwitchWorker, the selected creature is left out so that a gesture
    // does not interrupt the player.
    const Target t = Targets[Random(5) + 1];
    if (t.creature == SwitchWorker || KindOf(Game.SelectedCreature) != t.creature)
        SetCreatureState(t.creature, t.state);
}

} // namespace

void UpdateCreature(CreatureKind k, bool enabled) {
    Creature& c = Game.Creatures[KindNumber(k)];
    if (c.life == 0) return;
    const int16_t oldX = c.x;
    const int16_t oldY = c.y;
    // In open air the one row gained here is lost again in FallAndLand, so the creature hovers,
    // and with no fall distance it stays steerable.
    if (Keyboard.KeyAlt && Game.TestMode) {
        Move(c.y, -1);
        c.fallDistance = 0;
    }
    Steer(c, enabled);
    ClimbStep(k, c, oldX, oldY);
    const Probes p = TakeProbes(c);
    FallAndLand(k, c, p.ground);
    WorkSwitches(k, p.ground);
    if (p.ground == Terrain::Exit) {
        SetCreatureState(k, Leaving);
        PlayGameSample(SampleNo::Yahoo);
    }
    TakeKeys(c, enabled, p.ground);
    Animate(k, c, oldX, p);
    Swim(k, c, p.ground);
    if (p.ground == Terrain::Lift) {
        Move(c.y, -LiftRise);
        c.fallDistance = 0;
    }
    DrawGesture(c, p.ground);
    // A creature that went out of play in this frame is not lost a second time.
    if ((c.y <= TopOfArea || c.y >= BottomOfArea) && c.life > 0) LoseCreature(k, "area");
    if (c.x < 0) c.x = 0;
    if (c.x > RightmostX) c.x = RightmostX;
}
