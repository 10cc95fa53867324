// The bytes of scan code set 1 that a PC keyboard sends for a key, by its physical position.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

// A key going down (or repeating) or up. Pause and Print Screen send their long sequences;
// Ctrl with Pause is Break, Alt with Print Screen is SysRq.
std::vector<uint8_t> ScanCodeBytes(SDL_Scancode key, bool down, SDL_Keymod mods);

// The key at a position given as its scan code, 0xE000 added for the extended keys;
// SDL_SCANCODE_UNKNOWN for none.
SDL_Scancode KeyAtCode(uint16_t code);

// Every key as itself, but those the map moves: each key whose code is a key of `moves` is
// the key at the code it maps to.
using KeyRemap = std::array<SDL_Scancode, SDL_NUM_SCANCODES>;
KeyRemap RemapKeys(const std::map<uint16_t, uint16_t>& moves);
