/*
 * ChangeLevel takes the game from one level to the next: it blacks the palette, shows the end
 * screen if one is due, picks the level number, composes the pictures and fades in. The terrain
 * page is both map and data: its corner pixel holds the time allowance, and its marker pixels say
 * which creatures start where. The order of steps matters, because the end screens, the music
 * choice and the level number read the finished level's counters and flags in Game, which
 * ResetCounters then overwrites.
 */
#include "game/LevelSetup.h"

#include <algorithm>

#include "game/TerrainMap.h"
#include "input/Keyboard.h"
#include "music/Music.h"
#include "platform/Events.h"
#include "platform/Machine.h"
#include "platform/Vga.h"
#include "video/Pictures.h"
#include "video/Sprites.h"

using enum CreatureKind;
using enum CreatureState;

namespace {

constexpr int16_t BadgeX = 0, BadgeY = 4;
constexpr uint8_t FirstBadgeFrame = 2;
constexpr uint32_t EndScreenPauseMs = 200;

// Both ends are inclusive, so a one-level range has first equal to last.
struct LevelRange {
    int first, last;
    const char* file;
};

constexpr LevelRange Backgrounds[] = {
    {1, 6, "BGround1.gfx"},   {7, 16, "BGround2.gfx"},  {17, 17, "BGround1.gfx"},
    {18, 23, "BGround3.gfx"}, {24, 26, "BGround1.gfx"},
};

// The first level of each range starts its group's music.
constexpr LevelRange MusicGroups[] = {
    {1, 6, "Music1.mus"}, {7, 12, "Music2.mus"}, {13, 17, "Music3.mus"}, {18, 23, "Music4.mus"}, {24, 26, "Music5.mus"},
};

// Gives null for a level outside the table, such as 0 or 27, so callers must test the result.
const LevelRange* RangeOf(const LevelRange* begin, const LevelRange* end, int level) {
    const LevelRange* r =
        std::find_if(begin, end, [&](const LevelRange& g) { return level >= g.first && level <= g.last; });
    return r == end ? nullptr : r;
}

// The volume drops to 0 before the module starts, so that the fade brings it in from silence. A
// null module just ends the music that was playing.
void StartMusic(const char* module) {
    StopMusic();
    SetMusicVolume(0);
    if (module) PlayMusicFile(module, 0, 0);
    FadeMusic(63, 18);
}

// The closing screen after the last level, or the screen of a failed level.
// Returns true when no level is to be built.
bool ShowEndScreens(bool& musicWanted) {
    // No end screen at game start, in test mode, or after a passed level with more to come. With
    // LastLevel at 26, passing level 5 returns here, while passing 26 goes on to the closing
    // screen.
    if (Game.GameStarting || Game.TestMode ||
        (Game.CreaturesSaved == Game.CreaturesAtStart && Game.CurrentLevel < Game.LastLevel))
        return false;
    Palette pal{};
    LoadPicture(0, 0, "endFrame.gfx", pal, PicturePage());
    if (Game.CreaturesSaved == Game.CreaturesAtStart) {
        OverlayPicture(0, 0, "SpelUit.gfx", pal, PicturePage());
        CopyPage(PicturePage(), VgaScreen);
        FadeIn(Game.GamePalette);
        WaitKeyStroke();
        FillPage(0, PicturePage());
        // With the level at 0 and GameStarting set, the next ChangeLevel(true) skips the end
        // screens, builds level 1 and forces its music to start.
        Game.LeaveLevel = 1;
        Game.GameStarting = 1;
        Game.CurrentLevel = 0;
        return true;
    }
    // One picture is for nobody saved, the other for some but not all. Clearing musicWanted keeps
    // ChangeLevel from choosing music for the level it builds next.
    OverlayPicture(0, 0, Game.CreaturesSaved == 0 ? "Wat.gfx" : "Jammer.gfx", pal, PicturePage());
    musicWanted = false;
    CopyPage(PicturePage(), VgaScreen);
    SetPalette(pal);
    Delay(EndScreenPauseMs);
    WaitKeyStroke();
    BlackPalette();
    return false;
}

// Wraps at both ends: with LastLevel 26, stepping on from 26 gives 1, and Alt in test mode steps
// back from 1 to 26. Without advance the same level is built again.
void NextLevelNumber(bool advance) {
    if (!advance) return;
    int level = Game.CurrentLevel;
    if (Keyboard.KeyAlt && Game.TestMode) {
        if (--level < 1) level = Game.LastLevel;
    } else if (++level > Game.LastLevel) {
        level = 1;
    }
    Game.CurrentLevel = static_cast<uint8_t>(level);
}

// Must run before ScanMarkers, which turns any pixel of value 15 to 20 into air, the corner pixel
// included. The badge goes on the picture page, so the later copies carry it to the work page and
// the screen.
void SetClockAndBadge() {
    const uint8_t seconds = PixelAt(TerrainPage(), 0, 0);
    Game.TimeLeft = LevelClock(seconds, Game.Difficulty);
    if (Game.Difficulty <= 2)
        DrawSprite(BadgeX, BadgeY, Game.ArrowSprites[FirstBadgeFrame + Game.Difficulty], PicturePage());
}

// Counts the records with life left. This works because ChangeLevel zeroes all six lives and
// ScanMarkers revives the creatures it places. GameStarting is cleared here, so the music must
// have been chosen before.
void ResetCounters() {
    const auto inPlay =
        std::count_if(Game.Creatures.begin() + 1, Game.Creatures.end(), [](const Creature& c) { return c.life > 0; });
    Game.CreaturesLeft = static_cast<uint8_t>(inPlay);
    Game.GameStarting = 0;
    Game.CreaturesAtStart = Game.CreaturesLeft;
    Game.SelectNext = 0;
    Game.SelectedCreature = 1;
    Game.CreaturesSaved = 0;
    Game.GaveUp = 0;
}

} // namespace

std::string LevelFileName(const std::string& prefix, int level) {
    return prefix + (level < 10 ? "0" : "") + std::to_string(level) + ".gfx";
}

uint16_t LevelClock(uint8_t seconds, uint8_t difficulty) {
    static constexpr uint32_t Factors[3] = {4, 2, 1};
    uint32_t frames = uint32_t{seconds} * 70;
    // An allowance of 60 is 4200 frames: 16800 at difficulty 0, 8400 at 1, and 4900 at 2 with its
    // 700 extra. A higher difficulty keeps the plain 4200.
    if (difficulty <= 2) frames = frames * Factors[difficulty] + (difficulty == 2 ? 700 : 0);
    // Allowances above 234 seconds at the easiest difficulty would wrap.
    return static_cast<uint16_t>(std::min<uint32_t>(frames, 0xFFFF));
}

// Must follow ScanMarkers, since InitCreature resets every frame length and the repeat count of a
// creature it places. Records of absent creatures are written too, which does no harm while their
// life is 0.
void SetKindConstants() {
    auto& cs = Game.Creatures;
    cs[KindNumber(Leader)].actionRepeats = 25;
    std::fill(cs[KindNumber(Tunneller)].frameTicks.begin() + 18, cs[KindNumber(Tunneller)].frameTicks.begin() + 24, 8);
    cs[KindNumber(Builder)].actionRepeats = 10;
    cs[KindNumber(Blaster)].frameTicks[18] = cs[KindNumber(Blaster)].frameTicks[23] = 20;
    cs[KindNumber(SwitchWorker)].frameTicks[19] = cs[KindNumber(SwitchWorker)].frameTicks[22] = 30;
    cs[KindNumber(SwitchWorker)].frameTicks[20] = cs[KindNumber(SwitchWorker)].frameTicks[23] = 10;
}

void ScanMarkers() {
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            const uint8_t c = PixelAt(TerrainPage(), x, y);
            if (c < Terrain::FirstMarker || c > Terrain::LastMarker) continue;
            // Marker 15 becomes creature 1 and marker 20 creature 6. The marker lies 5 right of
            // and 10 below the creature's position, so one at (100, 80) places it at (95, 70). If
            // a marker colour occurs twice, the later one in row order wins.
            InitCreature(Game.Creatures[c - 14], static_cast<int16_t>(x - 5), static_cast<int16_t>(y - 10),
                         FacingRight);
            // Marker colours class as solid ground, so a marker left in place would be an
            // obstacle.
            SetPixel(TerrainPage(), x, y, Terrain::Air);
        }
    }
}

void InitCreature(Creature& c, int16_t x, int16_t y, uint8_t facing) {
    c.x = x;
    c.y = y;
    c.facing = facing;
    // Frames 0 to 3 are the cycle facing right, 5 to 8 the one facing left.
    c.firstFrame = facing == FacingRight ? 0 : 5;
    c.lastFrame = facing == FacingRight ? 3 : 8;
    c.frame = c.firstFrame;
    c.frameTicks.fill(6);
    c.frameTicks[10] = c.frameTicks[11] = 20;
    c.tick = 0;
    c.state = Normal;
    c.actionRepeats = 1;
    c.actionCount = 0;
    c.life = 20;
    c.fallDistance = 0;
}

void LoadLevelBackground(PageHandle page) {
    const LevelRange* r = RangeOf(std::begin(Backgrounds), std::end(Backgrounds), Game.CurrentLevel);
    // A level without a range leaves the page as it was.
    if (!r) return;
    Palette pal{};
    LoadPicture(0, 0, r->file, pal, page);
}

void ChooseLevelMusic(bool force) {
    if (!Game.MusicOn) return;
    const LevelRange* group = RangeOf(std::begin(MusicGroups), std::end(MusicGroups), Game.CurrentLevel);
    // Without force, music changes only at the first level of a group: level 13 starts a new
    // module, while 14 to 17 let it play on. A forced start, or a jump with Alt in test mode, may
    // land inside a group and so starts the module at once.
    if (force || (Keyboard.KeyAlt && Game.TestMode)) {
        // Level 0 plays the first group's module.
        StartMusic(Game.CurrentLevel == 0 ? MusicGroups[0].file : group ? group->file : nullptr);
    } else if (group && Game.CurrentLevel == group->first) {
        StartMusic(group->file);
    }
}

void ChangeLevel(bool advance) {
    BlackPalette();
    // Taken before anything is reset: a finished level with no creatures left asks for no new
    // music, unless the game is starting.
    bool musicWanted = Game.CreaturesLeft != 0;
    if (ShowEndScreens(musicWanted)) return;
    for (int k = 1; k <= 6; ++k) Game.Creatures[k].life = 0;
    Game.BridgeSwitchUsed = 0;
    Game.WallSwitchUsed = 0;
    NextLevelNumber(advance);
    LoadLevelBackground(BackgroundPage());
    CopyPage(BackgroundPage(), PicturePage());
    Palette pal{};
    OverlayPicture(0, 0, LevelFileName("Level", Game.CurrentLevel), pal, PicturePage());
    LoadPicture(0, 0, LevelFileName("Blevel", Game.CurrentLevel), pal, TerrainPage());
    if (musicWanted || Game.GameStarting) ChooseLevelMusic(Game.GameStarting);
    SetClockAndBadge();
    ScanMarkers();
    SetKindConstants();
    ResetCounters();
    // The palette is still black here, so the copies to the screen stay unseen until the fade.
    CopyPage(PicturePage(), WorkPage());
    CopyPage(PicturePage(), VgaScreen);
    FadeIn(Game.GamePalette);
    LogEvent("level-start", {{"level", int{Game.CurrentLevel}},
                             {"difficulty", int{Game.Difficulty}},
                             {"time", unsigned{Game.TimeLeft}},
                             {"creatures", int{Game.CreaturesAtStart}}});
}
