// The main menu: seven entries, a cursor moved with the arrow keys, the music and sound marks.
#include <array>

#include "game/GameState.h"
#include "game/LevelSetup.h"
#include "game/Outcomes.h"
#include "input/Keyboard.h"
#include "music/Music.h"
#include "platform/Events.h"
#include "platform/Heap.h"
#include "platform/Machine.h"
#include "screens/Screens.h"
#include "sound/SamplePlayback.h"
#include "sound/SoundConfig.h"
#include "video/Pictures.h"

namespace {

constexpr uint8_t Entries = 7;
constexpr uint8_t QuitEntry = 7;
// The cursor doubles as the menu's result: after an entry has acted, one of these values or
// QuitEntry ends the menu.
constexpr uint8_t ResumeChoice = 0, NewGameChoice = 1, LoadedChoice = 2;
constexpr uint8_t BackToFirstEntry = 8; // the next redraw wraps it to entry 1
constexpr int16_t CursorX = 92;
constexpr uint8_t CursorFrame = 0, OnFrame = 1, OffFrame = 2;

struct SwitchMark {
    int16_t onX, onY, offX, offY;
};

constexpr SwitchMark MusicMark{173, 106, 174, 105};
constexpr SwitchMark SoundMark{170, 126, 171, 125};

// drawn holds the cursor value last shown; PollMenu redraws whenever the two differ.
struct MenuPass {
    uint8_t cursor = 1;
    uint8_t drawn = 0; // 0 so that the first pass draws
};

void DrawMark(const SwitchMark& mark, uint8_t on) {
    if (on) DrawSprite(mark.onX, mark.onY, Game.MenuSprites[OnFrame], ScratchPage());
    else DrawSprite(mark.offX, mark.offY, Game.MenuSprites[OffFrame], ScratchPage());
}

// Composes the menu on the scratch page and copies it to the screen after the retrace. The cursor
// is wrapped here, before its row is worked out: Up from entry 1 gives 0 and becomes 7, at y = 28
// + 140 = 168; Down from 7 gives 8 and becomes 1, at y = 48.
void Redraw(MenuPass& menu) {
    CopyPage(WorkPage(), ScratchPage());
    if (menu.cursor == 0) menu.cursor = Entries;
    if (menu.cursor >= 8) menu.cursor = 1;
    DrawSprite(CursorX, static_cast<int16_t>(28 + 20 * menu.cursor), Game.MenuSprites[CursorFrame], ScratchPage());
    DrawMark(MusicMark, Game.MusicOn);
    DrawMark(SoundMark, Game.SoundOn);
    if (Game.SoundOn) PlaySample(Game.Samples[SampleNo::Tick]);
    WaitRetrace();
    CopyPage(ScratchPage(), VgaScreen);
}

// Makes drawn differ from cursor, so the next PollMenu redraws though the cursor has not moved:
// cursor 4 gives drawn 5.
void RedrawSoon(MenuPass& menu) { menu.drawn = static_cast<uint8_t>(menu.cursor + 1); }

void NewGame(MenuPass& menu) {
    Game.Difficulty = ChooseDifficulty();
    if (!Keyboard.KeyEsc) {
        Game.GameStarting = 1;
        return;
    }
    // Cursor 8 against drawn 7 forces a redraw, which puts the cursor on entry 1.
    menu.cursor = BackToFirstEntry;
    menu.drawn = 7;
    LoadMenuPicture("MainMenu.gfx");
    // An Esc still down would count as a new choice in PollMenu.
    WaitWhileHeld(Keyboard.KeyEsc);
}

// A successful load leaves the cursor on 2, which is LoadedChoice and ends the menu.
void Load(MenuPass& menu) {
    if (!LoadSavedGame()) menu.cursor = BackToFirstEntry;
}

void Save(MenuPass& menu) {
    if (!SaveGame()) return;
    if (Game.SoundOn) PlaySample(Game.Samples[SampleNo::Yahoo]);
    Palette palette{};
    // The message is laid over the scratch page, which still holds the last drawn menu. The work
    // page stays untouched, so the next redraw wipes the message.
    OverlayPicture(0, 0, "bewaard.gfx", palette, ScratchPage());
    CopyPage(ScratchPage(), VgaScreen);
    // Enter alone does not dismiss it: it is still down from choosing the entry.
    while (!Keyboard.AnyKeyDown || Keyboard.KeyEnter) WaitForInterrupt();
    RedrawSoon(menu);
}

void ToggleMusic(MenuPass& menu) {
    Game.MusicOn = Game.MusicOn ? 0 : 1;
    RedrawSoon(menu);
    if (SoundConfig.NoSoundCard) Game.MusicOn = 0;
    if (Game.MusicOn) ChooseLevelMusic(true);
    else StopMusic();
}

void ToggleSound(MenuPass& menu) {
    Game.SoundOn = Game.SoundOn ? 0 : 1;
    RedrawSoon(menu);
    if (SoundConfig.NoSoundCard) Game.SoundOn = 0;
}

void Help(MenuPass& menu) {
    HelpMenu();
    LoadMenuPicture("MainMenu.gfx");
    RedrawSoon(menu);
}

void Quit(MenuPass& menu) {
    if (AskQuit()) return;
    menu.cursor = BackToFirstEntry;
    menu.drawn = 7;
}

void Nothing(MenuPass&) {}

// By cursor: 0 and 8 come from Esc.
constexpr std::array<void (*)(MenuPass&), 9> EntryActions{Nothing,     NewGame, Load, Save,   ToggleMusic,
                                                          ToggleSound, Help,    Quit, Nothing};

bool LeavesMenu(uint8_t cursor) {
    return cursor == ResumeChoice || cursor == NewGameChoice || cursor == LoadedChoice || cursor == QuitEntry;
}

// One pass of the menu loop up to the key that chooses; false while nothing was chosen.
bool PollMenu(MenuPass& menu) {
    if (menu.cursor != menu.drawn) Redraw(menu);
    // Taken after Redraw, which may have wrapped the cursor.
    menu.drawn = menu.cursor;
    MoveMenuCursor(menu.cursor);
    if (Keyboard.KeyEnter || Keyboard.KeyEsc) return true;
    // Sleeps only when nothing moved; a move is drawn on the next pass without waiting for an
    // interrupt.
    if (menu.cursor == menu.drawn) WaitForInterrupt();
    return false;
}

void ChooseEntry(MenuPass& menu) {
    if (Game.SoundOn) PlaySample(Game.Samples[SampleNo::Space]);
    // Enter must be up before the entry acts, or the screen it opens could take the same press as
    // its own choice.
    WaitWhileHeld(Keyboard.KeyEnter);
    if (Keyboard.KeyEsc) {
        // With no level in progress Esc cannot resume.
        menu.cursor = Game.GameStarting ? BackToFirstEntry : ResumeChoice;
        WaitWhileHeld(Keyboard.KeyEsc);
    }
    EntryActions[menu.cursor](menu);
}

} // namespace

uint8_t MainMenu() {
    LoadMenuPicture("MainMenu.gfx");
    CopyPage(WorkPage(), VgaScreen);
    SetPalette(Game.GamePalette);
    MenuPass menu;
    do {
        while (!PollMenu(menu)) {}
        ChooseEntry(menu);
    } while (!LeavesMenu(menu.cursor));
    // Resuming with no level in progress starts a new game.
    if (Game.CreaturesLeft == 0 && menu.cursor != LoadedChoice && menu.cursor != QuitEntry) menu.cursor = NewGameChoice;
    // Level 0 stands before the first; LoadSavedGame likewise stores the level less one.
    if (menu.cursor == NewGameChoice) Game.CurrentLevel = 0;
    LogEvent("menu-choice", {{"choice", int{menu.cursor}}, {"heapFree", MemAvail()}, {"music", Game.MusicOn != 0}});
    return menu.cursor;
}
