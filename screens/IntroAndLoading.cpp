// Loading everything the game needs while a line of dots grows, then the notice and the intro.
#include <array>

#include "anim/AnimationPlayer.h"
#include "game/GameState.h"
#include "input/Keyboard.h"
#include "platform/Machine.h"
#include "platform/Runtime.h"
#include "screens/Screens.h"
#include "sound/SampleFiles.h"
#include "sound/SamplePlayback.h"
#include "sound/SoundConfig.h"
#include "video/Pictures.h"
#include "video/Sprites.h"

namespace {

constexpr uint32_t NoticeMs = 2500;
constexpr uint32_t SilentRozuMs = 2000;

// A null set sends the loader to CreatureSpriteSets at index creature; when a set is given,
// creature is ignored.
struct SpriteFile {
    const char* name;
    SpriteSet GameStateData::*set;
    int creature; // for the creature sets, the entry of CreatureSpriteSets
};

constexpr std::array<SpriteFile, 10> SpriteFiles{{
    {"Objects.Spr", &GameStateData::ObjectSprites, 0},
    {"GPibbet.Spr", nullptr, KindNumber(CreatureKind::Leader)},
    {"NPibbet.Spr", nullptr, KindNumber(CreatureKind::SwitchWorker)},
    {"BPibbet.Spr", nullptr, KindNumber(CreatureKind::Builder)},
    {"DPibbet.Spr", nullptr, KindNumber(CreatureKind::Digger)},
    {"LPibbet.Spr", nullptr, KindNumber(CreatureKind::Blaster)},
    {"PPibbet.Spr", nullptr, KindNumber(CreatureKind::Tunneller)},
    {"Font.Spr", &GameStateData::FontSprites, 0},
    {"Menu.spr", &GameStateData::MenuSprites, 0},
    {"arrows.spr", &GameStateData::ArrowSprites, 0},
}};

// The position fixes the slot: entry i goes into Game.Samples[i + 1], so Splat1.gld lands in slot
// 1 and Tick.gld in slot 9. Reordering the list changes which sound each slot holds.
constexpr std::array<const char*, 9> EffectFiles{"Splat1.gld",  "Splash4.gld", "Yahoo.gld", "Land1.gld", "Boom.gld",
                                                 "Bridge1.gld", "auw.gld",     "Space.gld", "Tick.gld"};

// Writes one dot for the palette and one per sprite file, 11 in all. LastLevel, set here, is the
// highest level LoadSavedGame accepts.
void LoadWithProgress() {
    Write("Bezig met laden: ");
    Game.LastLevel = 25;
    LoadPaletteFile("Pibbets.pal", Game.GamePalette);
    Write(".");
    for (const SpriteFile& file : SpriteFiles) {
        SpriteSet& set = file.set ? Game.*file.set : Game.CreatureSpriteSets[file.creature];
        LoadSpriteSet(file.name, set);
        Write(".");
    }
}

// IntroAndLoading has blackened the palette by now, so the picture is drawn unseen and appears at
// once when SetPalette runs.
void ShowNotice(Palette& palette) {
    LoadPicture(0, 0, "nocopy.gfx", palette, VgaScreen);
    SetPalette(palette);
    Delay(NoticeMs);
    FadeOut();
}

// The intro samples play whatever the sound switch says: they depend only on the card.
void StartIntroSample(const char* name) {
    if (SoundConfig.NoSoundCard) return;
    LoadSample(name, Game.Samples[1]);
    PlaySample(Game.Samples[1]);
}

// Playback halts before the memory goes back, since the card reads the sample straight from it.
// Slot 1 has to be empty again before the effects are loaded, because LoadSample overwrites the
// record without freeing what it held.
void EndIntroSample() {
    if (SoundConfig.NoSoundCard) return;
    StopSample();
    FreeSample(Game.Samples[1]);
}

void PlayIntro(Palette& palette) {
    LoadPicture(0, 0, "rozu.gfx", palette, VgaScreen);
    StartIntroSample("Rozu.gld");
    SetPalette(palette);
    // SamplePlaying is cleared when the block walk reaches the sample's end; for a sample that
    // failed to load that happens already inside PlaySample. Without a card no sample is started,
    // so a fixed delay keeps the picture up.
    if (SoundConfig.NoSoundCard) Delay(SilentRozuMs);
    else WaitWhileHeld(SamplePlayback.SamplePlaying);
    FadeOut();
    FillPage(0, VgaScreen);
    EndIntroSample();
    StartIntroSample("Intro.gld");
    RemoveKeyboard();
    // Keys typed during the pictures must not end the animation at once.
    while (KeyPressed()) ReadKey();
    PlayAnimation("achtbaan.gfx", 0, 0, 0, 0);
    FadeOut();
    InstallKeyboard();
    EndIntroSample();
}

} // namespace

void LoadGameFiles() {
    Game.DiggableColours = ColourSet{};
    Game.DiggableColours.Add(Terrain::Earth);
    Game.DiggableColours.Add(Terrain::SoftAir);
    Randomize();
    Game.TestMode = SpellsAccessCode(JoinedParams()) ? 1 : 0;
    LoadWithProgress();
}

void IntroAndLoading(bool passOver) {
    if (SoundConfig.NoSoundCard) Game.SoundOn = Game.MusicOn = 0;
    EnterGraphicsMode();
    BlackPalette();
    Palette palette{};
    if (!passOver) ShowNotice(palette);
    InstallKeyboard();
    Game.CurrentLevel = 0;
    Game.Difficulty = 0;
    Game.LeaveLevel = 0;
    Game.GameStarting = 1;
    // Test mode skips the intro only, while passOver skips the notice as well.
    if (!Game.TestMode && !passOver) PlayIntro(palette);
    AllocPages(5);
    if (!SoundConfig.NoSoundCard)
        for (size_t i = 0; i < EffectFiles.size(); ++i) LoadSample(EffectFiles[i], Game.Samples[i + 1]);
    SetClipRect(1, 13, 318, 198);
}
