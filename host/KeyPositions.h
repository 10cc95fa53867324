// The bytes of scan code set 1 that a PC keyboard sends for a key, by its physical position.
// Keys are named by their USB HID usage: the number that SDL's scancodes and the browser's
// key codes both stand for, so every host shares this one table.
#pragma once

#include <cstdint>
#include <vector>

struct KeyMods {
    bool ctrl = false;
    bool alt = false;
};

constexpr int UsagePrintScreen = 70;
constexpr int UsagePause = 72;
// F5 to F8: the hosts' time controls, which the game never gets.
constexpr int UsageRewind = 62;
constexpr int UsageFastForward = 63;
constexpr int UsageTimePause = 64;
constexpr int UsageFrameStep = 65;

// A key going down (or repeating) or up. Pause and Print Screen send their long sequences;
// Ctrl with Pause is Break, Alt with Print Screen is SysRq.
std::vector<uint8_t> SetOneBytes(int usage, bool down, KeyMods mods);

// The scan code of the key at `usage`, 0xE000 added for the extended keys; 0 for none.
uint16_t CodeOfUsage(int usage);
// The usage of the key whose scan code is `code` (as CodeOfUsage gives it); 0 for none.
int UsageAtCode(uint16_t code);
