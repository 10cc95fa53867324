// The port's own menu as plain state: what each page shows and where each key press leads.
// Hosts turn their keys, buttons and touches into MenuKey presses and carry out the actions;
// the menu itself draws nothing and touches no file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/menu/Progress.h"
#include "launcher/KeyMap.h"

enum class MenuKey { Up, Down, Left, Right, Choose, Back };
enum class MenuPage { Main, Levels, Options, Keys };

enum class MenuItem {
    Resume,
    Levels,
    Restart,
    Options,
    Keys,
    SaveReplay,
    WatchReplay,
    Quit,
    Back,
    Language,
    MasterVolume,
    MusicVolume,
    EffectsVolume,
    AudioFilter,
    Size,
    Aspect,
    Difficulty,
    Level,
    GameKey,
    Defaults
};

constexpr int SizeFullScreen = -1, SizeFit = 0, MaxScale = 6;
constexpr int VolumeStep = 10;

// What the options page shows and changes; the host applies it and writes it down.
struct MenuSettings {
    std::string language = "nl";
    int masterVolume = 100, musicVolume = 100, effectsVolume = 100;
    bool audioFilter = true; // the card's output filter
    int size = SizeFit;      // SizeFullScreen, SizeFit or a whole factor
    bool aspect = true;
    std::vector<KeyBinding> keys;
    std::vector<ButtonBinding> buttons;
    bool operator==(const MenuSettings&) const = default;
};

// What the host tells of the game behind the menu.
struct MenuSituation {
    int level = 0;      // the level being played; 0: none
    int difficulty = 0; // the last one played
    bool replaySaved = false;
    bool inWindow = true; // the page has no window size, replay files or quitting of its own
    bool operator==(const MenuSituation&) const = default;
};

struct MenuAction {
    enum class Kind { None, Resume, StartLevel, RestartLevel, Changed, SaveReplay, WatchReplay, Quit };
    Kind kind = Kind::None;
    MenuItem setting = MenuItem::Back; // with Changed
    int level = 0, difficulty = 0;     // with StartLevel and RestartLevel
    bool operator==(const MenuAction&) const = default;
};

struct MenuRow {
    MenuItem item;
    std::string label;
    std::string value;
    int index = 0; // the level, or the game key's place
};

struct Menu {
    MenuPage page = MenuPage::Main;
    int row = 0;
    int difficulty = 0;       // the levels page's
    std::string listeningFor; // a game key waiting for its new key or button
    std::string message;      // the last refusal or news, until the next press
    MenuSettings settings;
    MenuSituation situation;
    Progress progress;

    void Open();
    std::vector<MenuRow> Rows() const;
    MenuAction Press(MenuKey key);
    // While listening: the key (by position) or the button pressed for the game key.
    MenuAction PressKey(KeyCode key);
    MenuAction PressButton(const std::string& button);
    bool Listening() const { return !listeningFor.empty(); }
};

// A controller's buttons in the menu, alike in every host.
std::optional<MenuKey> MenuKeyOfButton(int button);
