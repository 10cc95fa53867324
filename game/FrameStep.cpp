/*
 * Runs the creatures' part of a game frame and draws them with the counters. StepFrame settles the
 * selection first, then works out which creatures obey the keys, and then updates all six; those
 * not enabled still fall, swim and animate. DrawCreatures and DrawCounters show the result on the
 * page they are given.
 */
#include "game/FrameStep.h"

#include <array>
#include <string>

#include "game/CreatureUpdate.h"
#include "game/Creatures.h"
#include "game/GameState.h"
#include "input/Keyboard.h"
#include "platform/Machine.h"
#include "sound/SamplePlayback.h"
#include "video/Sprites.h"

using enum CreatureKind;
using enum CreatureState;

namespace {

constexpr int16_t PortraitX = 155;
constexpr int16_t CounterRow = 4;
constexpr int LevelColumn = 140;
constexpr int SecondsColumn = 213;
constexpr uint8_t BlinkPeriod = 40;

using Enabled = std::array<bool, 7>;

void ChangeSelection() {
    if (Game.SoundOn && SamplePlayback.SamplePlaying == 0) PlaySample(Game.Samples[SampleNo::Space]);
    Game.SpaceReleased = 0;
    Game.SelectNext = 0;
    // Selection goes round 1 to 6: from 6 forward to 1, and with Shift from 1 back to 6. This also
    // holds when SelectNext asks for the change.
    int s = Game.SelectedCreature + (Keyboard.KeyShift ? -1 : 1);
    if (s > 6) s = 1;
    if (s < 1) s = 6;
    Game.SelectedCreature = static_cast<uint8_t>(s);
    Creature& leader = Game.Creatures[KindNumber(Leader)];
    if (KindOf(s) == Tunneller && leader.life > 0) SetCreatureState(Leader, Action);
    if (KindOf(s) == Leader) {
        leader.state = Normal;
        SetWalkingFrames(leader);
    }
}

void WinForTest() {
    Game.CreaturesSaved = Game.CreaturesAtStart;
    // Waiting for the key to come up makes one press count once.
    Game.CreaturesLeft = Game.CreaturesAtStart;
    while (Keyboard.FunctionKeys[2]) WaitForInterrupt();
}

// Followers keep their places in a line behind the Leader while it stands or walks.
void ApplyFollowRules(Enabled& enabled) {
    const Creature& l = Game.Creatures[KindNumber(Leader)];
    const bool landed = l.fallDistance < 5;
    for (int k = 2; k <= 6; ++k) {
        const int x = Game.Creatures[k].x;
        // Places are 10 columns apart. With the Leader at x 100 facing right, creature 3 has place
        // 20: it may still step at 80 and stops at 81. Once the Leader has fallen 5 rows or more,
        // only creatures beyond it are stopped, so the others can walk on to where it fell.
        const int place = 10 * (k - 1);
        if (l.facing == FacingRight) {
            if ((l.x - place < x && landed) || x > l.x) enabled[k] = false;
        } else if ((l.x + place > x && landed) || x < l.x) {
            enabled[k] = false;
        }
    }
}

// Gives null when the set has no such frame, and the callers then draw nothing.
const SpriteFrame* CreatureFrame(int k) {
    const SpriteSet& set = Game.CreatureSpriteSets[k];
    const uint8_t frame = Game.Creatures[k].frame;
    return frame < set.size() ? &set[frame] : nullptr;
}

void DrawDigits(const std::string& digits, int column, PageHandle page) {
    for (size_t i = 0; i < digits.size(); ++i) {
        // Digits are 4 columns apart, the first one 4 past column: level 12 has its 1 at 144 and
        // its 2 at 148.
        const int x = column + 4 * static_cast<int>(i + 1);
        DrawSpriteOpaque(static_cast<int16_t>(x), CounterRow, Game.FontSprites[digits[i] - '0'], page);
    }
}

} // namespace

void StepFrame() {
    // Space has to be released before it counts again, so holding it moves the selection by one.
    if (!Keyboard.KeySpace) Game.SpaceReleased = 1;
    if ((Keyboard.KeySpace && Game.SpaceReleased == 1) || Game.SelectNext == 1) ChangeSelection();
    if (Keyboard.FunctionKeys[2] && Game.TestMode) WinForTest();
    Enabled enabled{};
    const uint8_t s = Game.SelectedCreature;
    enabled[s] = true;
    if (Game.Creatures[s].life == 0) {
        // The selection moves on in the next frame, and again each frame until it finds a creature
        // in play.
        Game.SelectNext = 1;
    } else {
        if (KindOf(s) == Leader) enabled.fill(true);
        if (const SpriteFrame* portrait = CreatureFrame(s)) DrawSprite(PortraitX, 0, *portrait, WorkPage());
    }
    // Has to follow the fill above, as it only takes permission away. It compares positions from
    // before this frame's moves.
    if (KindOf(s) == Leader) ApplyFollowRules(enabled);
    for (uint8_t k = 1; k <= 6; ++k) UpdateCreature(KindOf(k), enabled[k]);
}

void DrawCreatures(PageHandle page) {
    // The counter runs from 0 to 40: the arrow is high for 20 calls and one row lower for 21.
    if (++Game.BlinkCounter > BlinkPeriod) Game.BlinkCounter = 0;
    const Creature& s = Game.Creatures[Game.SelectedCreature];
    if (s.life > 0) {
        const bool high = Game.BlinkCounter < 20;
        const int x = s.x + (s.facing == FacingRight ? 3 : 5);
        const int y = s.y - (high ? 8 : 7);
        DrawSpriteClipped(static_cast<int16_t>(x), static_cast<int16_t>(y), Game.ArrowSprites[high ? 0 : 1], page);
    }
    for (int k = 1; k <= 6; ++k) {
        const Creature& c = Game.Creatures[k];
        if (c.life == 0) continue;
        if (const SpriteFrame* frame = CreatureFrame(k)) DrawSpriteClipped(c.x, c.y, *frame, page);
    }
}

void DrawCounters(int16_t level, uint16_t seconds, PageHandle page) {
    // Levels are never negative; the sign would have no glyph.
    DrawDigits(std::to_string(level < 0 ? -level : level), LevelColumn, page);
    DrawDigits(std::to_string(seconds), SecondsColumn, page);
}
