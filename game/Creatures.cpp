/*
 * Holds the state changes shared by the update and the actions: choosing the animation range for a
 * state, playing a sample if sound is on, and taking a lost creature out of play. Ranges include
 * their last frame, so an animation ends when the frame number goes past it.
 */
#include "game/Creatures.h"

#include "platform/Events.h"
#include "sound/SamplePlayback.h"

using enum CreatureKind;
using enum CreatureState;

namespace {

struct FrameRange {
    uint8_t first, last;
};

// Action and gesture frames by kind: facing right, facing left.
constexpr FrameRange ActionFrames[7][2] = {
    {{0, 0}, {0, 0}},     {{18, 18}, {19, 19}}, {{18, 20}, {21, 23}}, {{18, 20}, {21, 23}},
    {{18, 20}, {21, 23}}, {{18, 22}, {23, 27}}, {{18, 20}, {21, 23}},
};
constexpr FrameRange DyingFrames{12, 14};
constexpr FrameRange LeavingFrames{15, 17};

// tick is not reset, so the first picture of a new range may show for less than its full time.
void SetFrames(Creature& c, FrameRange range) {
    c.firstFrame = range.first;
    c.lastFrame = range.last;
    c.frame = range.first;
}

} // namespace

// Normal leaves the old frames in place; callers going back to walking also call SetWalkingFrames.
void SetCreatureState(CreatureKind k, CreatureState state) {
    Creature& c = Game.Creatures[KindNumber(k)];
    c.state = state;
    if (state == Action || state == Gesture) SetFrames(c, ActionFrames[KindNumber(k)][c.facing == FacingRight ? 0 : 1]);
    else if (state == Dying) SetFrames(c, DyingFrames);
    else if (state == Leaving) SetFrames(c, LeavingFrames);
}

void SetWalkingFrames(Creature& c) { SetFrames(c, c.facing == FacingRight ? FrameRange{0, 3} : FrameRange{5, 8}); }

void PlayGameSample(int number) {
    if (Game.SoundOn) PlaySample(Game.Samples[number]);
}

void LoseCreature(CreatureKind k, const char* cause) {
    Game.Creatures[KindNumber(k)].life = 0;
    // The give-up key may already have set the count to 0 in this frame.
    if (Game.CreaturesLeft > 0) --Game.CreaturesLeft;
    Game.TimeLeft = static_cast<uint16_t>(Game.TimeLeft >> 1);
    LogEvent("creature-lost", {{"creature", int{KindNumber(k)}}, {"cause", cause}});
}
