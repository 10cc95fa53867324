// The bytes of scan code set 1 that a PC keyboard sends for a key, by its physical position.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

// A key going down (or repeating) or up. Pause and Print Screen send their long sequences;
// Ctrl with Pause is Break, Alt with Print Screen is SysRq.
std::vector<uint8_t> ScanCodeBytes(SDL_Scancode key, bool down, SDL_Keymod mods);
