// What every cursor menu shares: its picture, the cursor's moves, the waits on held keys.
#include "game/GameState.h"
#include "input/Keyboard.h"
#include "platform/Machine.h"
#include "screens/Screens.h"
#include "video/Pictures.h"

namespace {

constexpr uint32_t CursorRepeatMs = 150;
constexpr int DownKey = 2, UpKey = 8;

} // namespace

void LoadMenuPicture(const std::string& menuPicture) {
    Palette palette{}; // the pictures' palettes are read and not shown
    LoadPicture(0, 0, "BackMenu.gfx", palette, WorkPage());
    OverlayPicture(0, 0, menuPicture, palette, WorkPage());
}

void MoveMenuCursor(uint8_t& cursor) {
    if (Keyboard.ArrowPad[DownKey]) {
        cursor = static_cast<uint8_t>(cursor + 1);
        Delay(CursorRepeatMs);
    }
    if (Keyboard.ArrowPad[UpKey]) {
        cursor = static_cast<uint8_t>(cursor - 1);
        Delay(CursorRepeatMs);
    }
}

void WaitWhileHeld(const uint8_t& flag) {
    while (flag) WaitForInterrupt();
}
