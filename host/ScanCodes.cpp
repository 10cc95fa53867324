/*
 * Translates between SDL keys and set 1 codes through the position tables, and builds the player's
 * key map from the same codes.
 */
#include "host/ScanCodes.h"

#include "host/KeyPositions.h"

// SDL's scancodes are the keys' USB HID usages.
std::vector<uint8_t> ScanCodeBytes(SDL_Scancode key, bool down, SDL_Keymod mods) {
    return SetOneBytes(static_cast<int>(key), down, KeyMods{(mods & KMOD_CTRL) != 0, (mods & KMOD_ALT) != 0});
}

SDL_Scancode KeyAtCode(uint16_t code) { return static_cast<SDL_Scancode>(UsageAtCode(code)); }

KeyRemap RemapKeys(const std::map<uint16_t, uint16_t>& moves) {
    KeyRemap remap{};
    for (int key = 0; key < SDL_NUM_SCANCODES; ++key) {
        remap[key] = static_cast<SDL_Scancode>(key);
        const uint16_t code = CodeOfUsage(key);
        if (code == 0) continue;
        const auto move = moves.find(code);
        // Looked up by the key's own code, so moves never chain and two keys can swap; an unknown
        // target leaves the key as itself.
        if (move != moves.end())
            if (const SDL_Scancode to = KeyAtCode(move->second); to != SDL_SCANCODE_UNKNOWN) remap[key] = to;
    }
    return remap;
}
