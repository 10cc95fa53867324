// The player's key map: each game key (left, action, ...) on a key of the player's choice,
// and controller buttons standing for game keys. The game itself is handed its own keys,
// so a recording made with a map plays back alike without it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A key by its position: its scan code (set 1), 0xE000 added for the extended keys.
using KeyCode = uint16_t;

struct KeyBinding {
    std::string gameKey;
    std::string keyName;
    KeyCode key = 0;
    int line = 0; // in the settings file
    bool operator==(const KeyBinding&) const = default;
};

// The controller's buttons as key map lines name them, in the standard layout's order.
inline constexpr std::array<const char*, 15> PadButtonNames = {"a",
                                                               "b",
                                                               "x",
                                                               "y",
                                                               "back",
                                                               "guide",
                                                               "start",
                                                               "leftstick",
                                                               "rightstick",
                                                               "leftshoulder",
                                                               "rightshoulder",
                                                               "dpup",
                                                               "dpdown",
                                                               "dpleft",
                                                               "dpright"};

struct ButtonBinding {
    std::string gameKey;
    std::string button; // as controllers name them: a, b, x, y, start, dpup, leftshoulder, ...
    int line = 0;
    bool operator==(const ButtonBinding&) const = default;
};

// "left A", "action Left Ctrl": an error text, or empty with the binding filled in.
std::string ParseKeyBinding(const std::string& text, KeyBinding& binding);
// "next y"
std::string ParseButtonBinding(const std::string& text, ButtonBinding& binding);
std::optional<KeyCode> KeyCodeNamed(const std::string& name);

struct KeyClash {
    int line = 0;
    std::string reason;
};
// Bindings that put two game keys on one key or button are left out, the later line of two
// first, until none clash; one reason for each, naming both game keys.
std::vector<KeyClash> DropClashes(std::vector<KeyBinding>& keys, std::vector<ButtonBinding>& buttons);

struct KeyMap {
    std::map<KeyCode, KeyCode> keys;                     // a key sends another: only what the bindings move
    std::map<std::string, std::vector<KeyCode>> buttons; // every button that stands for keys
};
// Bindings that do not clash (see DropClashes) over the default map.
KeyMap BuildKeyMap(const std::vector<KeyBinding>& keys, const std::vector<ButtonBinding>& buttons);

// The map moves the game's controls only: while the game's own keyboard handler is away, the
// BIOS reads typed letters (the quit question's J and N), and keys go as themselves.
bool KeyMapApplies();

// The game keys in the game's order, as key map lines name them.
std::vector<std::string> GameKeyNames();
// The key a game key is on, and the buttons that stand for it, with the bindings over the
// defaults (clashing bindings left out first).
KeyCode KeyOfGameKey(const std::vector<KeyBinding>& keys, const std::string& gameKey);
std::vector<std::string> ButtonsOfGameKey(const std::vector<ButtonBinding>& buttons, const std::string& gameKey);
// A name KeyCodeNamed reads back; empty for a key without one.
std::string KeyNameOf(KeyCode key);
