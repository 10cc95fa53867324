// Minimal until the menus land: loading sets up what the spine needs (palette, sprite sets,
// diggable colours, keyboard), the menu quits.
#include "frame/Frame.h"
#include "game/GameState.h"
#include "platform/Runtime.h"
#include "screens/Screens.h"
#include "sound/SoundConfig.h"
#include "video/Video.h"
#include "video/Pictures.h"
#include "video/Sprites.h"
#include "input/Keyboard.h"

// Sets the state the program starts from: the palette and sprite files are read first, then the
// graphics mode is entered and blacked, and the pages and clip rectangle come last. NoSoundCard is
// read here, so ReadSoundConfig must have run before.
void IntroAndLoading() {
    Randomize();
    Game.DiggableColours = ColourSet{};
    Game.DiggableColours.Add(8);
    Game.DiggableColours.Add(30);
    LoadPaletteFile("Pibbets.pal", Game.GamePalette);
    LoadSpriteSet("Objects.Spr", Game.ObjectSprites);
    LoadSpriteSet("GPibbet.Spr", Game.CreatureSpriteSets[1]);
    LoadSpriteSet("PPibbet.Spr", Game.CreatureSpriteSets[2]);
    LoadSpriteSet("BPibbet.Spr", Game.CreatureSpriteSets[3]);
    LoadSpriteSet("DPibbet.Spr", Game.CreatureSpriteSets[4]);
    LoadSpriteSet("LPibbet.Spr", Game.CreatureSpriteSets[5]);
    LoadSpriteSet("NPibbet.Spr", Game.CreatureSpriteSets[6]);
    LoadSpriteSet("Font.Spr", Game.FontSprites);
    LoadSpriteSet("arrows.spr", Game.ArrowSprites);
    InstallKeyboard();
    Game.TestMode = SpellsAccessCode(JoinedParams()) ? 1 : 0;
    // LoadSavedGame refuses a saved level above this one.
    Game.LastLevel = 25;
    ReadSettings();
    // Comes after ReadSettings, so that without a card sound and music are off whatever the
    // settings say.
    if (SoundConfig.NoSoundCard) Game.SoundOn = Game.MusicOn = 0;
    EnterGraphicsMode();
    BlackPalette();
    Game.CurrentLevel = 0;
    Game.Difficulty = 0;
    Game.LeaveLevel = 0;
    Game.GameStarting = 1;
    AllocPages(5);
    SetClipRect(1, 13, 318, 198);
}

uint8_t MainMenu() { return 7; }
