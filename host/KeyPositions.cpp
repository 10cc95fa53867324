#include "host/KeyPositions.h"

#include <array>
#include <cstddef>

namespace {

constexpr uint8_t Extended = 0xE0;
constexpr uint8_t Break = 0x80;
constexpr int Usages = 512;

struct KeyCode {
    int usage;
    uint8_t code;
    bool extended = false;
};

// Positions as on a US keyboard; the layout the player has set does not move them.
constexpr KeyCode KeyCodes[] = {
    {41, 0x01},        // Escape
    {30, 0x02},        // 1
    {31, 0x03},        // 2
    {32, 0x04},        // 3
    {33, 0x05},        // 4
    {34, 0x06},        // 5
    {35, 0x07},        // 6
    {36, 0x08},        // 7
    {37, 0x09},        // 8
    {38, 0x0A},        // 9
    {39, 0x0B},        // 0
    {45, 0x0C},        // Minus
    {46, 0x0D},        // Equals
    {42, 0x0E},        // Backspace
    {43, 0x0F},        // Tab
    {20, 0x10},        // Q
    {26, 0x11},        // W
    {8, 0x12},         // E
    {21, 0x13},        // R
    {23, 0x14},        // T
    {28, 0x15},        // Y
    {24, 0x16},        // U
    {12, 0x17},        // I
    {18, 0x18},        // O
    {19, 0x19},        // P
    {47, 0x1A},        // Leftbracket
    {48, 0x1B},        // Rightbracket
    {40, 0x1C},        // Return
    {224, 0x1D},       // Lctrl
    {4, 0x1E},         // A
    {22, 0x1F},        // S
    {7, 0x20},         // D
    {9, 0x21},         // F
    {10, 0x22},        // G
    {11, 0x23},        // H
    {13, 0x24},        // J
    {14, 0x25},        // K
    {15, 0x26},        // L
    {51, 0x27},        // Semicolon
    {52, 0x28},        // Apostrophe
    {53, 0x29},        // Grave
    {225, 0x2A},       // Lshift
    {49, 0x2B},        // Backslash
    {50, 0x2B},        // Nonushash
    {29, 0x2C},        // Z
    {27, 0x2D},        // X
    {6, 0x2E},         // C
    {25, 0x2F},        // V
    {5, 0x30},         // B
    {17, 0x31},        // N
    {16, 0x32},        // M
    {54, 0x33},        // Comma
    {55, 0x34},        // Period
    {56, 0x35},        // Slash
    {229, 0x36},       // Rshift
    {85, 0x37},        // KpMultiply
    {226, 0x38},       // Lalt
    {44, 0x39},        // Space
    {57, 0x3A},        // Capslock
    {58, 0x3B},        // F1
    {59, 0x3C},        // F2
    {60, 0x3D},        // F3
    {61, 0x3E},        // F4
    {62, 0x3F},        // F5
    {63, 0x40},        // F6
    {64, 0x41},        // F7
    {65, 0x42},        // F8
    {66, 0x43},        // F9
    {67, 0x44},        // F10
    {83, 0x45},        // Numlockclear
    {71, 0x46},        // Scrolllock
    {95, 0x47},        // Kp7
    {96, 0x48},        // Kp8
    {97, 0x49},        // Kp9
    {86, 0x4A},        // KpMinus
    {92, 0x4B},        // Kp4
    {93, 0x4C},        // Kp5
    {94, 0x4D},        // Kp6
    {87, 0x4E},        // KpPlus
    {89, 0x4F},        // Kp1
    {90, 0x50},        // Kp2
    {91, 0x51},        // Kp3
    {98, 0x52},        // Kp0
    {99, 0x53},        // KpPeriod
    {100, 0x56},       // Nonusbackslash
    {68, 0x57},        // F11
    {69, 0x58},        // F12
    {88, 0x1C, true},  // KpEnter
    {228, 0x1D, true}, // Rctrl
    {84, 0x35, true},  // KpDivide
    {230, 0x38, true}, // Ralt
    {74, 0x47, true},  // Home
    {82, 0x48, true},  // Up
    {75, 0x49, true},  // Pageup
    {80, 0x4B, true},  // Left
    {79, 0x4D, true},  // Right
    {77, 0x4F, true},  // End
    {81, 0x50, true},  // Down
    {78, 0x51, true},  // Pagedown
    {73, 0x52, true},  // Insert
    {76, 0x53, true},  // Delete
    {227, 0x5B, true}, // Lgui
    {231, 0x5C, true}, // Rgui
    {101, 0x5D, true}, // Application
};

struct CodeTable {
    std::array<KeyCode, Usages> byUsage{};
    constexpr CodeTable() {
        for (const KeyCode& k : KeyCodes) byUsage[k.usage] = k;
    }
};

constexpr CodeTable Codes;

std::vector<uint8_t> PauseBytes(bool down, KeyMods mods) {
    if (!down) return {}; // the key sends everything when it goes down and nothing when let go
    if (mods.ctrl) return {Extended, 0x46, Extended, 0xC6};
    return {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
}

std::vector<uint8_t> PrintScreenBytes(bool down, KeyMods mods) {
    if (mods.alt) return {static_cast<uint8_t>(down ? 0x54 : 0xD4)};
    if (down) return {Extended, 0x2A, Extended, 0x37};
    return {Extended, 0xB7, Extended, 0xAA};
}

} // namespace

std::vector<uint8_t> SetOneBytes(int usage, bool down, KeyMods mods) {
    if (usage == UsagePause) return PauseBytes(down, mods);
    if (usage == UsagePrintScreen) return PrintScreenBytes(down, mods);
    if (usage < 0 || usage >= Usages) return {};
    const KeyCode& k = Codes.byUsage[static_cast<std::size_t>(usage)];
    if (k.code == 0) return {};
    const uint8_t code = static_cast<uint8_t>(down ? k.code : (k.code | Break));
    if (k.extended) return {Extended, code};
    return {code};
}

uint16_t CodeOfUsage(int usage) {
    if (usage < 0 || usage >= Usages) return 0;
    const KeyCode& k = Codes.byUsage[static_cast<std::size_t>(usage)];
    return static_cast<uint16_t>(k.extended ? 0xE000 | k.code : k.code);
}

int UsageAtCode(uint16_t code) {
    for (const KeyCode& k : KeyCodes)
        if (k.code == (code & 0xFF) && k.extended == ((code & 0xFF00) == 0xE000)) return k.usage;
    return 0;
}
