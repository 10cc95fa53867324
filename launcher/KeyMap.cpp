#include "launcher/KeyMap.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "input/Keyboard.h"

namespace {

constexpr KeyCode Extended = 0xE000;
constexpr KeyCode RightShift = 0x36; // the right shoulder's, not a game key a player moves
constexpr KeyCode F5 = 0x3F, F8 = 0x42;

struct GameKey {
    const char* name;
    KeyCode key;
    std::vector<const char*> buttons; // by default
};

// The game's own keys, as the game reads them.
const std::vector<GameKey>& GameKeys() {
    static const std::vector<GameKey> keys = {
        {"left", Extended | 0x4B, {"dpleft"}},
        {"right", Extended | 0x4D, {"dpright"}},
        {"up", Extended | 0x48, {"dpup"}},
        {"down", Extended | 0x50, {"dpdown"}},
        {"choose", 0x1C, {"a"}},
        {"action", 0x1D, {"a"}},
        {"next", 0x39, {"x"}},
        {"shift", 0x2A, {"leftshoulder"}},
        {"pause", 0x19, {"start"}},
        {"menu", 0x01, {"b"}},
        {"give-up", 0x44, {}},
    };
    return keys;
}

const GameKey* FindGameKey(const std::string& name) {
    for (const GameKey& k : GameKeys())
        if (name == k.name) return &k;
    return nullptr;
}

std::string Folded(const std::string& name) {
    std::string folded;
    for (const char c : name)
        if (c != ' ' && c != '-' && c != '_') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

const std::map<std::string, KeyCode>& KeyNames() {
    static const std::map<std::string, KeyCode> names = [] {
        std::map<std::string, KeyCode> n;
        const std::string rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
        const KeyCode firsts[] = {0x02, 0x10, 0x1E, 0x2C};
        for (int r = 0; r < 4; ++r)
            for (size_t i = 0; i < rows[r].size(); ++i)
                n[std::string(1, rows[r][i])] = static_cast<KeyCode>(firsts[r] + i);
        for (int f = 1; f <= 10; ++f) n["f" + std::to_string(f)] = static_cast<KeyCode>(0x3A + f);
        for (int k = 0; k <= 9; ++k) {
            static const KeyCode pad[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
            n["keypad" + std::to_string(k)] = pad[k];
        }
        const std::pair<const char*, KeyCode> named[] = {
            {"esc", 0x01},
            {"escape", 0x01},
            {"minus", 0x0C},
            {"equals", 0x0D},
            {"backspace", 0x0E},
            {"tab", 0x0F},
            {"leftbracket", 0x1A},
            {"rightbracket", 0x1B},
            {"enter", 0x1C},
            {"return", 0x1C},
            {"ctrl", 0x1D},
            {"leftctrl", 0x1D},
            {"semicolon", 0x27},
            {"quote", 0x28},
            {"backquote", 0x29},
            {"shift", 0x2A},
            {"leftshift", 0x2A},
            {"backslash", 0x2B},
            {"comma", 0x33},
            {"period", 0x34},
            {"slash", 0x35},
            {"rightshift", 0x36},
            {"keypadmultiply", 0x37},
            {"alt", 0x38},
            {"leftalt", 0x38},
            {"space", 0x39},
            {"capslock", 0x3A},
            {"keypadminus", 0x4A},
            {"keypadplus", 0x4E},
            {"keypadperiod", 0x53},
            {"keypadenter", Extended | 0x1C},
            {"rightctrl", Extended | 0x1D},
            {"keypaddivide", Extended | 0x35},
            {"rightalt", Extended | 0x38},
            {"home", Extended | 0x47},
            {"up", Extended | 0x48},
            {"pageup", Extended | 0x49},
            {"left", Extended | 0x4B},
            {"right", Extended | 0x4D},
            {"end", Extended | 0x4F},
            {"down", Extended | 0x50},
            {"pagedown", Extended | 0x51},
            {"insert", Extended | 0x52},
            {"delete", Extended | 0x53},
        };
        for (const auto& [name, code] : named) n[name] = code;
        return n;
    }();
    return names;
}

// "word rest of the line"
bool SplitFirst(const std::string& text, std::string& first, std::string& rest) {
    const size_t split = text.find_first_of(" \t");
    if (split == std::string::npos) return false;
    first = text.substr(0, split);
    const size_t from = text.find_first_not_of(" \t", split);
    rest = from == std::string::npos ? std::string{} : text.substr(from);
    return !rest.empty();
}

std::string GameKeyList() {
    std::string list;
    for (const GameKey& k : GameKeys()) list += std::string(list.empty() ? "" : " ") + k.name;
    return list;
}

// The key each game key is on, with the bindings over the defaults.
std::map<std::string, KeyCode> KeysInForce(const std::vector<KeyBinding>& bindings) {
    std::map<std::string, KeyCode> on;
    for (const GameKey& k : GameKeys()) on[k.name] = k.key;
    for (const KeyBinding& b : bindings) on[b.gameKey] = b.key;
    return on;
}

// The game keys each button stands for, with the bindings over the defaults.
std::map<std::string, std::set<std::string>> ButtonsInForce(const std::vector<ButtonBinding>& bindings) {
    std::map<std::string, std::set<std::string>> on;
    for (const GameKey& k : GameKeys()) {
        const bool moved =
            std::any_of(bindings.begin(), bindings.end(), [&](const ButtonBinding& b) { return b.gameKey == k.name; });
        if (!moved)
            for (const char* button : k.buttons) on[button].insert(k.name);
    }
    for (const ButtonBinding& b : bindings) on[b.button].insert(b.gameKey);
    return on;
}

// Choose works in menus and action in levels, never both at once: one button may do both.
bool MayShare(const std::set<std::string>& keys) {
    return keys.size() < 2 || keys == std::set<std::string>{"action", "choose"};
}

template <typename Binding> void KeepUndropped(std::vector<Binding>& bindings, const std::vector<bool>& dropped) {
    size_t kept = 0;
    for (size_t i = 0; i < bindings.size(); ++i)
        if (!dropped[i]) {
            if (kept != i) bindings[kept] = std::move(bindings[i]);
            ++kept;
        }
    bindings.resize(kept);
}

// Leaves out the latest binding in a clash, again and again until none clash, as the key map
// is read; a file of thousands of lines is still read at once. Which keys are in force
// changes only when a binding in force goes, and then only the bindings on the key that
// comes into force can start to clash: only they are looked at again.
void DropKeyClashes(std::vector<KeyBinding>& bindings, std::vector<KeyClash>& clashes) {
    std::map<std::string, KeyCode> defaults;
    for (const GameKey& k : GameKeys()) defaults[k.name] = k.key;
    std::map<std::string, std::set<size_t>> ofGameKey; // the bindings still in, by game key
    std::map<KeyCode, std::set<size_t>> onKey;         // and by key
    for (size_t i = 0; i < bindings.size(); ++i) {
        ofGameKey[bindings[i].gameKey].insert(i);
        onKey[bindings[i].key].insert(i);
    }
    const auto inForce = [&](const std::string& gameKey) {
        const std::set<size_t>& of = ofGameKey[gameKey];
        return of.empty() ? defaults.at(gameKey) : bindings[*of.rbegin()].key;
    };
    std::vector<bool> dropped(bindings.size());
    std::set<size_t> again; // above `unseen`, to be looked at again
    for (size_t unseen = bindings.size(); unseen > 0 || !again.empty();) {
        size_t i = 0;
        if (again.empty()) i = --unseen;
        else again.erase(i = *again.rbegin());
        const KeyBinding& b = bindings[i];
        const auto other = std::find_if(defaults.begin(), defaults.end(), [&](const auto& d) {
            return d.first != b.gameKey && inForce(d.first) == b.key;
        });
        if (other == defaults.end()) continue;
        const bool wasInForce = *ofGameKey[b.gameKey].rbegin() == i;
        dropped[i] = true;
        ofGameKey[b.gameKey].erase(i);
        onKey[b.key].erase(i);
        clashes.push_back({b.line, "key " + b.gameKey + " " + b.keyName + ": " + other->first + " is on " + b.keyName +
                                       " too; left out"});
        if (!wasInForce) continue;
        const std::set<size_t>& now = onKey[inForce(b.gameKey)];
        for (auto j = now.lower_bound(unseen); j != now.end(); ++j)
            if (bindings[*j].gameKey != b.gameKey) again.insert(*j);
    }
    KeepUndropped(bindings, dropped);
}

// The same for buttons. A button's bindings clash or not all together, as one button stands
// for every game key put on it; only a game key whose last binding goes comes back onto its
// own buttons, so only the bindings on those are looked at again.
void DropButtonClashes(std::vector<ButtonBinding>& bindings, std::vector<KeyClash>& clashes) {
    std::map<std::string, std::map<std::string, int>> on; // button: game key: how many put it there
    std::map<std::string, int> bound;                     // game key: its bindings still in
    std::map<std::string, std::set<size_t>> ofButton;
    for (size_t i = 0; i < bindings.size(); ++i) {
        ++on[bindings[i].button][bindings[i].gameKey];
        ++bound[bindings[i].gameKey];
        ofButton[bindings[i].button].insert(i);
    }
    for (const GameKey& k : GameKeys())
        if (!bound[k.name])
            for (const char* button : k.buttons) ++on[button][k.name];
    std::vector<bool> dropped(bindings.size());
    std::set<size_t> again;
    for (size_t unseen = bindings.size(); unseen > 0 || !again.empty();) {
        size_t i = 0;
        if (again.empty()) i = --unseen;
        else again.erase(i = *again.rbegin());
        const ButtonBinding& b = bindings[i];
        std::set<std::string> keys;
        for (const auto& [gameKey, count] : on[b.button])
            if (count > 0) keys.insert(gameKey);
        if (MayShare(keys)) continue;
        const std::string other =
            *std::find_if(keys.begin(), keys.end(), [&](const std::string& k) { return k != b.gameKey; });
        dropped[i] = true;
        --on[b.button][b.gameKey];
        ofButton[b.button].erase(i);
        clashes.push_back(
            {b.line, "button " + b.gameKey + " " + b.button + ": " + other + " is on " + b.button + " too; left out"});
        if (--bound[b.gameKey] > 0) continue;
        for (const char* button : FindGameKey(b.gameKey)->buttons) {
            ++on[button][b.gameKey];
            const std::set<size_t>& now = ofButton[button];
            again.insert(now.lower_bound(unseen), now.end());
        }
    }
    KeepUndropped(bindings, dropped);
}

} // namespace

std::optional<KeyCode> KeyCodeNamed(const std::string& name) {
    const auto found = KeyNames().find(Folded(name));
    if (found == KeyNames().end()) return std::nullopt;
    return found->second;
}

std::string ParseKeyBinding(const std::string& text, KeyBinding& binding) {
    std::string gameKey, keyName;
    if (!SplitFirst(text, gameKey, keyName)) return "key takes a game key and a key, as in 'key left A'";
    if (!FindGameKey(gameKey)) return "key: no game key '" + gameKey + "' (" + GameKeyList() + ")";
    const std::optional<KeyCode> key = KeyCodeNamed(keyName);
    // The time controls take F5 to F8 before the game could see them.
    if (key && *key >= F5 && *key <= F8) return "key: F5 to F8 are the time controls (rewind, fast, pause, step)";
    if (!key) {
        if (Folded(keyName) == "f11" || Folded(keyName) == "f12") return "key: F11 and F12 belong to the window";
        return "key: no key named '" + keyName + "'";
    }
    binding = KeyBinding{gameKey, keyName, *key, 0};
    return {};
}

std::string ParseButtonBinding(const std::string& text, ButtonBinding& binding) {
    std::string gameKey, button;
    if (!SplitFirst(text, gameKey, button)) return "button takes a game key and a button, as in 'button next y'";
    if (!FindGameKey(gameKey)) return "button: no game key '" + gameKey + "' (" + GameKeyList() + ")";
    button = Folded(button);
    if (std::find(PadButtonNames.begin(), PadButtonNames.end(), button) == PadButtonNames.end())
        return "button: no button named '" + button + "'";
    binding = ButtonBinding{gameKey, button, 0};
    return {};
}

std::vector<KeyClash> DropClashes(std::vector<KeyBinding>& keys, std::vector<ButtonBinding>& buttons) {
    std::vector<KeyClash> clashes;
    DropKeyClashes(keys, clashes);
    DropButtonClashes(buttons, clashes);
    std::sort(clashes.begin(), clashes.end(), [](const KeyClash& a, const KeyClash& b) { return a.line < b.line; });
    return clashes;
}

KeyMap BuildKeyMap(const std::vector<KeyBinding>& keys, const std::vector<ButtonBinding>& buttons) {
    std::vector<KeyBinding> k = keys;
    std::vector<ButtonBinding> b = buttons;
    DropClashes(k, b);
    KeyMap map;
    for (const KeyBinding& binding : k) map.keys[binding.key] = FindGameKey(binding.gameKey)->key;
    for (const auto& [button, gameKeys] : ButtonsInForce(b))
        for (const GameKey& g : GameKeys()) // in the game keys' order, so A sends Enter before Ctrl
            if (gameKeys.count(g.name)) map.buttons[button].push_back(g.key);
    // The right shoulder is the right Shift unless a binding gives it a game key.
    if (!map.buttons.count("rightshoulder")) map.buttons["rightshoulder"] = {RightShift};
    return map;
}

bool KeyMapApplies() { return Keyboard.KeyboardInstalled; }

std::vector<std::string> GameKeyNames() {
    std::vector<std::string> names;
    for (const GameKey& k : GameKeys()) names.push_back(k.name);
    return names;
}

KeyCode KeyOfGameKey(const std::vector<KeyBinding>& keys, const std::string& gameKey) {
    std::vector<KeyBinding> k = keys;
    std::vector<ButtonBinding> none;
    DropClashes(k, none);
    const auto on = KeysInForce(k);
    const auto found = on.find(gameKey);
    return found == on.end() ? 0 : found->second;
}

std::vector<std::string> ButtonsOfGameKey(const std::vector<ButtonBinding>& buttons, const std::string& gameKey) {
    std::vector<KeyBinding> none;
    std::vector<ButtonBinding> b = buttons;
    DropClashes(none, b);
    std::vector<std::string> standing;
    for (const auto& [button, gameKeys] : ButtonsInForce(b))
        if (gameKeys.count(gameKey)) standing.push_back(button);
    return standing;
}

// The first name of the key in the names' order: "ctrl" before "leftctrl", "esc" before "escape".
std::string KeyNameOf(KeyCode key) {
    for (const auto& [name, code] : KeyNames())
        if (code == key) return name;
    return {};
}
