// Intro and loading, the main menu with the saved game, the help pages and the
// difficulty choice.
#pragma once

#include <cstdint>
#include <string>

// The program's parameters joined without separators, and whether they spell the code.
std::string JoinedParams();
bool SpellsAccessCode(const std::string& joined);

// The access code, the loading line, the palette and the sprite sets.
void LoadGameFiles();
// After the settings are read: the notice, the intro, the pages, the samples. A start level
// given to the program stands in for a loaded game: no notice, no intro.
void IntroAndLoading(bool passOver);
uint8_t MainMenu();
uint8_t HelpMenu();
uint8_t ChooseDifficulty();

// SAVEFILE.DAT: Difficulty then CurrentLevel, one byte each. Both report success.
bool SaveGame();
bool LoadSavedGame();

// The picture every menu is drawn on: BackMenu.gfx with the menu's own picture laid over it.
void LoadMenuPicture(const std::string& menuPicture);
// The cursor's moves: Down, then Up, each held key one entry every 150 ms.
void MoveMenuCursor(uint8_t& cursor);
void WaitWhileHeld(const uint8_t& flag);
