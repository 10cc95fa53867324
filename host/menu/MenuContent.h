// The content the menu draws with, built in from content/ (font.txt, palette.txt,
// the levels' title lines one per level in order, and levels/titles.nl).
#pragma once

extern const char* const MenuFontText;
extern const char* const MenuPaletteText;
extern const char* const MenuTitlesText;      // English
extern const char* const MenuDutchTitlesText; // `N "title"` lines
