// The menu drawn over the machine's picture, the host's pause mark and the first start's hint.
#pragma once

#include "host/menu/Lettering.h"
#include "host/menu/Menu.h"

// The canvas holds the machine's picture; it is dimmed and the menu's page drawn over it.
void DrawMenu(Canvas& canvas, const Menu& menu);
// A small mark in the top right corner: the host's pause.
void DrawPauseMark(Canvas& canvas);
// One line in the bottom left corner naming the menu's key.
void DrawMenuHint(Canvas& canvas, const std::string& language);
