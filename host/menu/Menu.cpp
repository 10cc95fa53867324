/*
 * Keeps the menu's state (page, row, the game key waiting for a binding) and turns presses into
 * changes of it. Nothing is drawn or carried out here: settings are edited in place, and the
 * returned MenuAction tells the caller what to act on. Rows builds the current page anew from the
 * state, and Press calls it to learn what the row number stands for. Choosing a game key starts
 * listening; from then on PressKey or PressButton takes the binding, and Press only offers the way
 * out.
 */
#include "host/menu/Menu.h"

#include <algorithm>
#include <cstdio>

#include "host/PadKeyboard.h"
#include "host/menu/MenuTexts.h"

namespace {

using Kind = MenuAction::Kind;

constexpr KeyCode HostKeys[] = {0x3B, 0x3F, 0x40, 0x41, 0x42, 0x57, 0x58}; // F1, F5-F8, F11, F12
// The controller button that PressButton refuses to bind.
const std::string MenuButton = "back";

MenuAction Changed(MenuItem item) { return {Kind::Changed, item}; }

std::string Percent(int value) { return std::to_string(value); } // the lettering has no per cent sign

std::string SizeValue(int size, const std::string& lang) {
    if (size == SizeFullScreen) return Say(Text::SizeFull, lang);
    if (size == SizeFit) return Say(Text::SizeFit, lang);
    return std::to_string(size) + "x";
}

// Fit, the whole factors, then full screen.
int NextSize(int size, int step) {
    std::vector<int> sizes{SizeFit};
    for (int s = 1; s <= MaxScale; ++s) sizes.push_back(s);
    sizes.push_back(SizeFullScreen);
    const auto at = std::find(sizes.begin(), sizes.end(), size);
    // A size that is not in the list counts as Fit, so a step forward from it gives 1.
    const int i = at == sizes.end() ? 0 : static_cast<int>(at - sizes.begin());
    // Held at both ends, without wrapping round; the caller sees an unchanged size there.
    return sizes[static_cast<size_t>(std::clamp(i + step, 0, static_cast<int>(sizes.size()) - 1))];
}

std::string LevelValue(const LevelRecord& r, const std::string& lang) {
    if (!r.reached) return Say(Text::NotReached, lang);
    if (!r.passed) return Say(Text::Reached, lang);
    // Whole seconds, rounded down; 125 of them are shown as 2:05.
    const int seconds = r.bestTimeLeft / FramesPerSecond;
    char time[16];
    std::snprintf(time, sizeof time, "%d:%02d", seconds / 60, seconds % 60);
    return Say(Text::Passed, lang) + " " + std::to_string(r.bestSaved) + "/" + std::to_string(r.atStart) + " " + time +
           " " + Say(Text::TimeLeft, lang);
}

// The key comes first, then each bound button after a slash.
std::string KeysValue(const MenuSettings& s, const std::string& gameKey) {
    std::string value = KeyNameOf(KeyOfGameKey(s.keys, gameKey));
    for (const std::string& button : ButtonsOfGameKey(s.buttons, gameKey)) value += " / " + button;
    return value;
}

std::string OnOff(bool on, const std::string& lang) { return Say(on ? Text::On : Text::Off, lang); }

} // namespace

// The difficulty is not reset here: Press sets it from the situation when the Levels page is
// chosen.
void Menu::Open() {
    page = MenuPage::Main;
    row = 0;
    listeningFor.clear();
    message.clear();
}

// The order of the rows is part of the behaviour, as Press finds the chosen item by its place in
// this list. Every page has at least one row, which Press needs for its clamp and its modulo.
std::vector<MenuRow> Menu::Rows() const {
    const std::string& lang = settings.language;
    std::vector<MenuRow> rows;
    const auto add = [&](MenuItem item, Text text, std::string value = {}, int index = 0) {
        rows.push_back({item, Say(text, lang), std::move(value), index});
    };
    switch (page) {
    case MenuPage::Main:
        add(MenuItem::Resume, Text::Resume);
        add(MenuItem::Levels, Text::Levels);
        if (situation.level > 0) add(MenuItem::Restart, Text::Restart);
        add(MenuItem::Options, Text::Options);
        add(MenuItem::Keys, Text::Keys);
        // Outside a window the page ends here, without the replay rows and Quit.
        if (!situation.inWindow) break;
        add(MenuItem::SaveReplay, Text::SaveReplay);
        if (situation.replaySaved) add(MenuItem::WatchReplay, Text::WatchReplay);
        add(MenuItem::Quit, Text::Quit);
        break;
    case MenuPage::Levels:
        // Has to stay the only row above the levels: Press opens this page at the row numbered
        // like the level, so level 7 must be row 7.
        add(MenuItem::Difficulty, Text::Difficulty, DifficultyLabel(difficulty, lang));
        for (int level = 1; level <= LevelCount; ++level) {
            const std::string title = LevelTitle(level, lang);
            rows.push_back({MenuItem::Level, (level < 10 ? " " : "") + std::to_string(level) + "  " + title,
                            LevelValue(progress.At(level, difficulty), lang), level});
        }
        add(MenuItem::Back, Text::Back);
        break;
    case MenuPage::Options:
        add(MenuItem::Language, Text::Language, Say(Text::LanguageName, lang));
        add(MenuItem::MasterVolume, Text::MasterVolume, Percent(settings.masterVolume));
        add(MenuItem::MusicVolume, Text::MusicVolume, Percent(settings.musicVolume));
        add(MenuItem::EffectsVolume, Text::EffectsVolume, Percent(settings.effectsVolume));
        add(MenuItem::AudioFilter, Text::AudioFilter,
            settings.audioFilter ? Say(Text::FilterCard, lang) : Say(Text::Off, lang));
        if (situation.inWindow) {
            add(MenuItem::Size, Text::Size, SizeValue(settings.size, lang));
            add(MenuItem::Aspect, Text::Aspect, OnOff(settings.aspect, lang));
        }
        add(MenuItem::Back, Text::Back);
        break;
    case MenuPage::Keys: {
        const std::vector<std::string> names = GameKeyNames();
        // The index is the place in GameKeyNames, by which Press looks the name up again. The game
        // key being listened for shows a question mark in place of its bindings.
        for (size_t i = 0; i < names.size(); ++i)
            rows.push_back({MenuItem::GameKey, GameKeyLabel(names[i], lang),
                            listeningFor == names[i] ? "?" : KeysValue(settings, names[i]), static_cast<int>(i)});
        add(MenuItem::Defaults, Text::Defaults);
        add(MenuItem::Back, Text::Back);
        break;
    }
    }
    return rows;
}

MenuAction Menu::Press(MenuKey key) {
    // A message lasts until the next menu key, whatever that key does.
    message.clear();
    // While a binding is awaited, Back gives up listening and the other menu keys do nothing, so
    // the row can't move away meanwhile.
    if (Listening()) {
        if (key == MenuKey::Back) listeningFor.clear();
        return {};
    }
    const std::vector<MenuRow> rows = Rows();
    // The list may have become shorter since the last press, for instance when Restart is no
    // longer offered, so the row is brought back into range before it is used.
    row = std::clamp(row, 0, static_cast<int>(rows.size()) - 1);
    const MenuRow& at = rows[static_cast<size_t>(row)];
    const auto goTo = [this](MenuPage to, int toRow) {
        page = to;
        row = toRow;
        return MenuAction{};
    };
    // Choose counts as a step forward, like Right.
    const int step = key == MenuKey::Left ? -1 : 1;
    switch (key) {
    // Adding the count less one keeps the dividend from going negative: with 8 rows, row 0 goes to
    // (0 + 7) % 8 = 7.
    case MenuKey::Up: row = (row + static_cast<int>(rows.size()) - 1) % static_cast<int>(rows.size()); return {};
    case MenuKey::Down: row = (row + 1) % static_cast<int>(rows.size()); return {};
    case MenuKey::Back: return page == MenuPage::Main ? MenuAction{Kind::Resume} : goTo(MenuPage::Main, 0);
    case MenuKey::Left:
    case MenuKey::Right:
    case MenuKey::Choose: break;
    }
    const bool choose = key == MenuKey::Choose;
    switch (at.item) {
    case MenuItem::Resume: return choose ? MenuAction{Kind::Resume} : MenuAction{};
    case MenuItem::Levels:
        if (!choose) return {};
        // The page starts from the difficulty being played; changes on the page touch only the
        // menu's own copy until a level is started.
        difficulty = situation.difficulty;
        // Without a current level the cursor goes to row 1, the first level, past the difficulty
        // row.
        return goTo(MenuPage::Levels, situation.level > 0 ? situation.level : 1);
    case MenuItem::Restart:
        return choose ? MenuAction{Kind::RestartLevel, MenuItem::Back, situation.level, situation.difficulty}
                      : MenuAction{};
    case MenuItem::Options: return choose ? goTo(MenuPage::Options, 0) : MenuAction{};
    case MenuItem::Keys: return choose ? goTo(MenuPage::Keys, 0) : MenuAction{};
    case MenuItem::SaveReplay: return choose ? MenuAction{Kind::SaveReplay} : MenuAction{};
    case MenuItem::WatchReplay: return choose ? MenuAction{Kind::WatchReplay} : MenuAction{};
    case MenuItem::Quit: return choose ? MenuAction{Kind::Quit} : MenuAction{};
    case MenuItem::Back: return choose ? goTo(MenuPage::Main, 0) : MenuAction{};
    // Left and Right on a level fall through to the difficulty, so it can be changed, and the
    // results compared, without leaving the level's row.
    case MenuItem::Level:
        if (choose) return {Kind::StartLevel, MenuItem::Back, at.index, difficulty};
        [[fallthrough]];
    case MenuItem::Difficulty: difficulty = std::clamp(difficulty + step, 0, DifficultyCount - 1); return {};
    case MenuItem::Language: settings.language = settings.language == "en" ? "nl" : "en"; return Changed(at.item);
    case MenuItem::MasterVolume:
    case MenuItem::MusicVolume:
    case MenuItem::EffectsVolume: {
        int& volume = at.item == MenuItem::MasterVolume  ? settings.masterVolume
                      : at.item == MenuItem::MusicVolume ? settings.musicVolume
                                                         : settings.effectsVolume;
        const int was = volume;
        // At 0 or 100 a further step changes nothing, and then no Changed is reported.
        volume = std::clamp(volume + step * VolumeStep, 0, 100);
        return volume == was ? MenuAction{} : Changed(at.item);
    }
    case MenuItem::AudioFilter: settings.audioFilter = !settings.audioFilter; return Changed(at.item);
    case MenuItem::Size: {
        const int was = settings.size;
        settings.size = NextSize(settings.size, choose ? 1 : step);
        return settings.size == was ? MenuAction{} : Changed(at.item);
    }
    case MenuItem::Aspect: settings.aspect = !settings.aspect; return Changed(at.item);
    case MenuItem::GameKey:
        if (choose) listeningFor = GameKeyNames()[static_cast<size_t>(at.index)];
        return {};
    case MenuItem::Defaults:
        // With no bindings of the player's own there is nothing to undo, so no change is reported.
        // Otherwise it is reported as Keys, the same as a new binding.
        if (!choose || (settings.keys.empty() && settings.buttons.empty())) return {};
        settings.keys.clear();
        settings.buttons.clear();
        return Changed(MenuItem::Keys);
    }
    return {};
}

// A binding that would put two game keys on one key or button is refused, naming the other.
MenuAction Menu::PressKey(KeyCode key) {
    if (!Listening()) return {};
    const std::string& lang = settings.language;
    const std::string name = KeyNameOf(key);
    // Keys without a name are refused along with the host's own. Listening goes on after a
    // refusal, so another key can be tried at once.
    if (name.empty() || std::find(std::begin(HostKeys), std::end(HostKeys), key) != std::end(HostKeys)) {
        message = Say(Text::HostsKey, lang);
        return {};
    }
    // The game key being bound is left out of the comparison, so pressing the key it already has
    // is accepted.
    for (const std::string& other : GameKeyNames())
        if (other != listeningFor && KeyOfGameKey(settings.keys, other) == key) {
            message = name + " " + Say(Text::AlreadyOn, lang) + " " + GameKeyLabel(other, lang);
            return {};
        }
    // The old binding goes first, so that the list never gathers two entries for this game key.
    std::erase_if(settings.keys, [&](const KeyBinding& b) { return b.gameKey == listeningFor; });
    settings.keys.push_back({listeningFor, name, key, 0});
    listeningFor.clear();
    return Changed(MenuItem::Keys);
}

// Works on a copy, so that a refused button leaves the settings as they were. An accepted one
// replaces all the buttons this game key had in the list.
MenuAction Menu::PressButton(const std::string& button) {
    if (!Listening()) return {};
    const std::string& lang = settings.language;
    if (button == MenuButton) {
        message = Say(Text::HostsKey, lang);
        return {};
    }
    std::vector<ButtonBinding> tried = settings.buttons;
    std::erase_if(tried, [&](const ButtonBinding& b) { return b.gameKey == listeningFor; });
    tried.push_back({listeningFor, button, 1 << 30}); // the latest line: the one a clash drops
    std::vector<KeyBinding> none;
    std::vector<ButtonBinding> kept = tried;
    // DropClashes works on kept, while tried stays whole: the search below needs it to find which
    // other game key holds the button. Anything reported as dropped means refusal.
    if (!DropClashes(none, kept).empty()) {
        for (const std::string& other : GameKeyNames()) {
            const std::vector<std::string> on = ButtonsOfGameKey(tried, other);
            if (other != listeningFor && std::find(on.begin(), on.end(), button) != on.end())
                message = button + " " + Say(Text::AlreadyOn, lang) + " " + GameKeyLabel(other, lang);
        }
        return {};
    }
    // The high line number served only the clash test and must not stay in the settings, where it
    // would outrank later lines.
    for (ButtonBinding& b : tried) b.line = 0;
    settings.buttons = tried;
    listeningFor.clear();
    return Changed(MenuItem::Keys);
}

// Buttons without a meaning in the menu give nullopt, which the caller must check before it calls
// Press.
std::optional<MenuKey> MenuKeyOfButton(int button) {
    switch (button) {
    case PadDpadUp: return MenuKey::Up;
    case PadDpadDown: return MenuKey::Down;
    case PadDpadLeft: return MenuKey::Left;
    case PadDpadRight: return MenuKey::Right;
    case PadA: return MenuKey::Choose;
    case PadB: return MenuKey::Back;
    default: return std::nullopt;
    }
}
