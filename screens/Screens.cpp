// Minimal until the menus land: loading sets up what the spine needs, the menu quits.
#include "frame/Frame.h"
#include "game/GameState.h"
#include "platform/Runtime.h"
#include "screens/Screens.h"
#include "sound/SoundConfig.h"
#include "video/Video.h"

void IntroAndLoading() {
    Randomize();
    Game.TestMode = SpellsAccessCode(JoinedParams()) ? 1 : 0;
    Game.LastLevel = 25;
    ReadSettings();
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
