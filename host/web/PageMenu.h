// The port's menu in the page: the window's menu, opened by F1, a controller's Back or the
// page's button, and worked by keys, buttons, the mouse and touch. The machine is held while
// it is open; what it starts in place of the run is taken by the page's host.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "host/menu/Menu.h"
#include "launcher/Launch.h"

struct PageMenuHooks {
    std::function<void(const MenuSettings&, MenuItem)> apply; // a setting changed
    std::function<void()> redraw;                             // the last screen again
};

void StartPageMenu(const RunPlan& plan, PageMenuHooks hooks);
bool PageMenuOpen();
void PageMenuToggle();
// True when the menu took the key or button (every one while it is open, and F1 or Back).
bool PageMenuKey(int usage, bool down);
bool PageMenuButton(int padButton, bool down);
// A click or tap at a point of the 320 x 200 picture.
void PageMenuTouch(int x, int y);
// The menu over the screen, when open, into RGBA; false when closed.
bool PageMenuDraw(const uint8_t* screen, const uint8_t* dac, uint8_t* rgba);
// A run chosen in the menu (a level), once.
std::optional<RunPlan> PageMenuFreshRun();
