#include "host/ScanCodes.h"

#include "host/KeyPositions.h"

// SDL's scancodes are the keys' USB HID usages.
std::vector<uint8_t> ScanCodeBytes(SDL_Scancode key, bool down, SDL_Keymod mods) {
    return SetOneBytes(static_cast<int>(key), down, KeyMods{(mods & KMOD_CTRL) != 0, (mods & KMOD_ALT) != 0});
}
