// The menu drawn over the machine's picture, the host's pause mark and the first start's hint.
#pragma once

#include "host/menu/Lettering.h"
#include "host/menu/Menu.h"

// The canvas holds the machine's picture; it is dimmed and the menu's page drawn over it.
void DrawMenu(Canvas& canvas, const Menu& menu);
// The row under a point of the canvas (a pointer's or a touch's); -1 for none.
int MenuRowAt(const Menu& menu, int x, int y);
// A click or a tap there: a row chosen, a value's left half lowers it and its right half
// raises it; outside the rows goes back.
MenuAction TouchMenu(Menu& menu, int x, int y);
// A small mark in the top right corner: the host's pause.
void DrawPauseMark(Canvas& canvas);
// One line in the bottom left corner naming the menu's key.
void DrawMenuHint(Canvas& canvas, const std::string& language);
