/*
 * Plays a creature's animation while it is in a state other than normal and, at set points of it,
 * digs, tunnels, blasts or builds in both terrain and picture. UpdateCreature calls
 * StepCreatureAction, which advances the frame and hands over to the step for the given state. A
 * frame number past lastFrame means the cycle is over: the creature then repeats it, goes back to
 * normal or leaves play. SetCreatureState has to choose the frame range beforehand.
 */
#include "game/CreatureActions.h"

#include "game/Creatures.h"
#include "game/GameState.h"
#include "game/TerrainMap.h"
#include "platform/Events.h"
#include "video/Sprites.h"

using enum CreatureKind;
using enum CreatureState;

namespace {

constexpr uint8_t CraterShape = 0, TunnelRightShape = 1, TunnelLeftShape = 2, DigShape = 3, BridgeRightShape = 4,
                  BridgeLeftShape = 5;

int16_t Plus(int16_t value, int by) { return static_cast<int16_t>(value + by); }

// The picture first, while the terrain still shows where to change it.
void Remove(uint8_t shape, int16_t px, int16_t py) {
    const SpriteFrame& frame = Game.ObjectSprites[shape];
    CopyThroughSpriteInSet(px, py, Game.DiggableColours, frame, TerrainPage(), BackgroundPage(), PicturePage());
    StampSpriteInSet(px, py, Terrain::Air, Game.DiggableColours, frame, TerrainPage(), TerrainPage());
}

// Builds only where the terrain colour lies from Lift to SoftAir. The picture goes first here too,
// since both stamps test the terrain and the second one overwrites it.
void Build(uint8_t shape, int16_t px, int16_t py) {
    const SpriteFrame& frame = Game.ObjectSprites[shape];
    StampSpriteInRange(px, py, BridgePictureColour, Terrain::Lift, Terrain::SoftAir, frame, TerrainPage(),
                       PicturePage());
    StampSpriteInRange(px, py, Terrain::Earth, Terrain::Lift, Terrain::SoftAir, frame, TerrainPage(), TerrainPage());
}

void LayBridgePiece(Creature& c) {
    PlayGameSample(SampleNo::Bridge);
    const bool right = c.facing == FacingRight;
    Build(right ? BridgeRightShape : BridgeLeftShape, c.x, Plus(c.y, FeetRow));
    const int side = right ? 1 : -1;
    if (IsStepOpen(TerrainAt(c.x + (right ? CentreRight : CentreLeft), c.y + FeetRow - 1))) {
        c.y = Plus(c.y, -1);
        c.x = Plus(c.x, side);
    }
    // Normal here means the last piece, as EndActionCycle resets the state before calling. Facing
    // right, a step from (50, 90) to (51, 89) ends back at (50, 90).
    if (c.state == Normal) {
        // Steps back down off the last piece.
        c.x = Plus(c.x, -side);
        c.y = Plus(c.y, 1);
    }
}

void EndActionCycle(CreatureKind k, Creature& c, bool mayAdvance) {
    // The state is reset before the work below, so the last cycle still digs or builds once: with
    // actionRepeats 3 the third call does its work and ends the action.
    if (++c.actionCount >= c.actionRepeats) {
        c.actionCount = 0;
        c.state = Normal;
        SetWalkingFrames(c);
    }
    const bool right = c.facing == FacingRight;
    if (k == Builder) {
        LayBridgePiece(c);
    } else if (k == Digger) {
        PlayGameSample(SampleNo::Land);
        Remove(DigShape, right ? c.x : Plus(c.x, 1), Plus(c.y, FeetRow));
    } else if (k == Tunneller) {
        PlayGameSample(SampleNo::Land);
        Remove(right ? TunnelRightShape : TunnelLeftShape, c.x, c.y);
        if (mayAdvance) c.x = Plus(c.x, right ? 1 : -1);
    }
    c.frame = c.firstFrame;
}

void StepAction(CreatureKind k, Creature& c, bool mayAdvance) {
    // tick is 0 only when the animation has just moved on, so the blast happens once, not for as
    // long as this picture shows. In a range of 18 to 22 it comes at 21.
    if (k == Blaster && c.frame == c.lastFrame - 1 && c.tick == 0) {
        PlayGameSample(SampleNo::Boom);
        Remove(CraterShape, Plus(c.x, -5), Plus(c.y, -2));
    }
    if (k == SwitchWorker && c.frame == c.firstFrame + 1 && c.tick == 0) PlayGameSample(SampleNo::Auw);
    if (c.frame > c.lastFrame) EndActionCycle(k, c, mayAdvance);
}

void StepDying(CreatureKind k, Creature& c) {
    if (c.frame <= c.lastFrame) return;
    c.actionCount = 0;
    c.state = Normal;
    c.frame = c.firstFrame;
    LoseCreature(k, "landing");
}

void StepGesture(CreatureKind k, Creature& c) {
    if (c.frame <= c.lastFrame) return;
    PlayGameSample(k == Blaster ? SampleNo::Boom : SampleNo::Land);
    SetWalkingFrames(c);
    c.actionCount = 0;
    c.state = Normal;
}

// life 0 makes UpdateCreature skip the creature from now on, so it is counted as saved once.
void StepLeaving(CreatureKind k, Creature& c) {
    if (c.frame <= c.lastFrame) return;
    ++Game.CreaturesSaved;
    c.life = 0;
    c.frame = c.firstFrame;
    LogEvent("creature-saved", {{"creature", int{KindNumber(k)}}});
}

} // namespace

void StepCreatureAction(CreatureKind k, int16_t oldX, CreatureState state, bool mayAdvance) {
    Creature& c = Game.Creatures[KindNumber(k)];
    // Takes back any sideways step made earlier in this frame; bridge and tunnel moves then start
    // from oldX.
    c.x = oldX;
    if (++c.tick >= c.frameTicks[c.frame]) {
        c.tick = 0;
        ++c.frame;
    }
    // The state passed in decides, so an action that ends here runs nothing more.
    if (state == Action) StepAction(k, c, mayAdvance);
    else if (state == Dying) StepDying(k, c);
    else if (state == Gesture) StepGesture(k, c);
    else if (state == Leaving) StepLeaving(k, c);
}
