// The whole state of the game: six creature records, the counters and flags of the level
// in progress, the page roles, the sprite sets, the samples and the terrain colour code.
#pragma once

#include <array>
#include <cstdint>

#include "platform/StartState.h"
#include "sound/SampleFiles.h"
#include "video/Sprites.h"
#include "video/Video.h"

// The game numbers its creatures 1..6; the number indexes their records and sprite sets.
enum class CreatureKind : uint8_t { Leader = 1, Tunneller, Builder, Digger, Blaster, SwitchWorker };
constexpr uint8_t KindNumber(CreatureKind k) { return static_cast<uint8_t>(k); }
constexpr CreatureKind KindOf(int number) { return static_cast<CreatureKind>(number); }

enum class CreatureState : uint8_t { Normal = 0, Action = 1, Dying = 2, Gesture = 3, Leaving = 4 };

constexpr uint8_t FacingRight = 0;
constexpr uint8_t FacingLeft = 4;

struct Creature {
    int16_t x = 0;
    int16_t y = 0;
    uint8_t facing = FacingRight;
    uint8_t firstFrame = 0;
    uint8_t lastFrame = 0;
    uint8_t frame = 0;
    std::array<uint8_t, 29> frameTicks{};
    uint8_t tick = 0;
    CreatureState state = CreatureState::Normal;
    uint8_t actionRepeats = 0;
    uint8_t actionCount = 0;
    uint8_t life = 0;
    uint8_t fallDistance = 0;
    bool operator==(const Creature&) const = default;
};

// Terrain colours.
namespace Terrain {
constexpr uint8_t Air = 0, Exit = 1, BridgeAir = 2, Lift = 3, WallSwitch = 7, Earth = 8, Rock = 9, Water = 10,
                  BridgeSwitch = 11, SwitchWall = 12, Deadly = 13, FirstMarker = 15, LastMarker = 20, SoftAir = 30;
}

// Sample numbers.
namespace SampleNo {
constexpr int Splat = 1, Splash = 2, Yahoo = 3, Land = 4, Boom = 5, Bridge = 6, Auw = 7, Space = 8, Tick = 9;
}

struct GameStateData {
    std::array<Creature, 7> Creatures{}; // 1..6; the index is the kind
    uint8_t SelectedCreature = 0;
    uint8_t SelectNext = 0;
    uint8_t CreaturesAtStart = 0;
    uint8_t CreaturesLeft = 0;
    uint8_t CreaturesSaved = 0;
    uint16_t TimeLeft = 0;
    uint8_t CurrentLevel = 0;
    uint8_t LastLevel = 0;
    uint8_t BridgeSwitchUsed = 0;
    uint8_t WallSwitchUsed = 0;
    uint8_t LeaveLevel = 0;
    uint8_t SpaceReleased = 0;
    uint8_t GameStarting = 0;
    uint8_t Difficulty = 0;
    uint8_t TestMode = 0;
    uint8_t SoundOn = 0;
    uint8_t MusicOn = 0;
    uint8_t BlinkCounter = 0;
    Palette GamePalette{};
    ColourSet DiggableColours = [] {
        ColourSet set;
        set.Add(Terrain::Earth);
        set.Add(Terrain::SoftAir);
        return set;
    }();
    uint8_t GaveUp = 0; // the give-up key ended the level: only the level-end event reads it
    // Each set has room for one frame more than its file holds.
    std::array<SpriteSet, 7> CreatureSpriteSets{SpriteSet{},   SpriteSet(21), SpriteSet(25), SpriteSet(25),
                                                SpriteSet(25), SpriteSet(29), SpriteSet(25)};
    SpriteSet ObjectSprites = SpriteSet(7);
    SpriteSet FontSprites = SpriteSet(11);
    SpriteSet ArrowSprites = SpriteSet(6);
    SpriteSet MenuSprites = SpriteSet(4);
    std::array<SoundSample, 10> Samples{}; // 1..9
    bool operator==(const GameStateData&) const = default;
};

inline GameStateData Game;
inline RegisteredState GameStart{PlainState<Game>("Game", StateOwner::Program)};

inline PageHandle WorkPage() { return Video.PageTable[1]; }
inline PageHandle PicturePage() { return Video.PageTable[2]; }
inline PageHandle TerrainPage() { return Video.PageTable[3]; }
inline PageHandle BackgroundPage() { return Video.PageTable[4]; }
inline PageHandle ScratchPage() { return Video.PageTable[5]; }

// Frame counts of the sprite-set files.
constexpr uint16_t CreatureFrameCounts[7] = {0, 20, 24, 24, 24, 28, 24};
constexpr uint16_t ObjectFrameCount = 6, FontFrameCount = 10, MenuFrameCount = 3, ArrowFrameCount = 5;
