// The content the menu draws with, built in from content/ (font.txt, palette.txt,
// english.txt and the levels' title lines, one per level in order).
#pragma once

extern const char* const MenuFontText;
extern const char* const MenuPaletteText;
extern const char* const MenuEnglishText;
extern const char* const MenuTitlesText;
