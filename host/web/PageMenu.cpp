/*
 * Runs the menu laid over the game's picture on a web page. StartPageMenu comes first: it fills
 * the one shared State with the plan, hooks and saved progress. Keys, buttons and touches then
 * become menu presses, and Carry acts on what each press returns. A level chosen there is only
 * left in State, for the host to collect with PageMenuFreshRun. Game events take a separate way
 * in, through HearEvent, and end up in the progress file.
 */
#include "host/web/PageMenu.h"

#include "game/GameState.h"
#include "host/KeyPositions.h"
#include "host/PadKeyboard.h"
#include "host/menu/MenuFiles.h"
#include "host/menu/MenuPicture.h"
#include "host/menu/MenuRuns.h"
#include "launcher/DataFolder.h"

namespace {

constexpr int UsageF1 = 58;

struct PageMenuState {
    Menu menu;
    bool open = false;
    RunPlan base;
    PageMenuHooks hooks;
    std::filesystem::path progressFile;
    // Set when a level is chosen and empty again once the host has taken it.
    std::optional<RunPlan> fresh;
    Canvas canvas;
};
PageMenuState State;

std::optional<MenuKey> KeyOfUsage(int usage) {
    switch (usage) {
    case 82: return MenuKey::Up;
    case 81: return MenuKey::Down;
    case 80: return MenuKey::Left;
    case 79: return MenuKey::Right;
    case 40:
    case 88:
    case 44: return MenuKey::Choose;
    case 41:
    case 42: return MenuKey::Back;
    default: return std::nullopt;
    }
}

void Carry(const MenuAction& action) {
    using Kind = MenuAction::Kind;
    switch (action.kind) {
    case Kind::Resume: State.open = false; break;
    case Kind::StartLevel:
    case Kind::RestartLevel: {
        // Built from the options in the base plan. If that fails, the menu stays open to show the
        // error and no new run is left for the host.
        PlanResult next = LevelRun(State.base.options, action.level, action.difficulty);
        if (!next.error.empty()) State.menu.message = next.error;
        else State.fresh = std::move(next.plan), State.open = false;
        break;
    }
    case Kind::Changed:
        // The base options are what the next level's run is built from; the hook tells the host
        // about the change now.
        ApplyMenuSetting(State.menu.settings, action.setting, State.base.options);
        if (State.hooks.apply) State.hooks.apply(State.menu.settings, action.setting);
        break;
    default: break; // replays and quitting are the page's own buttons
    }
    // Done for every action, as a press may have changed only the menu's own picture.
    if (State.hooks.redraw) State.hooks.redraw();
}

void HearEvent(const char* event, std::initializer_list<EventField> fields) {
    const std::optional<LevelNews> news = LevelNewsOf(event, fields, Game.Difficulty, Game.TimeLeft);
    // The file is written only when Hear reports true, not at each event.
    if (news && Hear(State.menu, *news)) WriteProgress(State.progressFile, State.menu.progress);
}

} // namespace

void StartPageMenu(const RunPlan& plan, PageMenuHooks hooks) {
    State.base = plan;
    State.hooks = std::move(hooks);
    State.menu.settings = MenuSettingsOf(plan.options);
    State.menu.situation.inWindow = false;
    State.progressFile = ProgressPath(plan.settings.saveDir, DataFingerprint(plan.settings.dataDir));
    State.menu.progress = ReadProgress(State.progressFile);
    // Set last, so the first event heard finds the progress and its file path in place.
    EventListener = HearEvent;
}

bool PageMenuOpen() { return State.open; }

void PageMenuToggle() {
    State.open = !State.open;
    if (State.open) State.menu.Open();
    if (State.hooks.redraw) State.hooks.redraw();
}

// Returns true when the menu took the key and the game should not get it. While the menu is open
// that includes releases and keys it has no use for.
bool PageMenuKey(int usage, bool down) {
    if (usage == UsageF1) {
        // While the menu waits for a key to assign, F1 backs out of the waiting instead of closing
        // the menu.
        if (down && State.open && State.menu.Listening()) Carry(State.menu.Press(MenuKey::Back));
        else if (down) PageMenuToggle();
        return true;
    }
    if (!State.open) return false;
    if (!down) return true;
    // A key being assigned is passed on as itself, before KeyOfUsage could turn it into a menu
    // move.
    if (State.menu.Listening()) Carry(State.menu.PressKey(static_cast<KeyCode>(CodeOfUsage(usage))));
    else if (const std::optional<MenuKey> key = KeyOfUsage(usage)) Carry(State.menu.Press(*key));
    return true;
}

bool PageMenuButton(int button, bool down) {
    if (button == PadBack) {
        if (down) PageMenuToggle();
        return true;
    }
    if (!State.open) return false;
    // The range check guards the index into PadButtonNames.
    if (down && State.menu.Listening() && button >= 0 && button < PadButtonCount)
        Carry(State.menu.PressButton(PadButtonNames[static_cast<size_t>(button)]));
    else if (const std::optional<MenuKey> key = MenuKeyOfButton(button); down && key) Carry(State.menu.Press(*key));
    return down; // releases still reach the game: it may hold the button
}

void PageMenuTouch(int x, int y) {
    if (State.open) Carry(TouchMenu(State.menu, x, y));
}

// Returns false and leaves rgba untouched when the menu is closed. Otherwise rgba needs four bytes
// for each canvas pixel; 0x123456 becomes 12 34 56 FF.
bool PageMenuDraw(const uint8_t* screen, const uint8_t* dac, uint8_t* rgba) {
    if (!State.open) return false;
    PaintScreen(State.canvas, screen, dac);
    DrawMenu(State.canvas, State.menu);
    for (size_t i = 0; i < State.canvas.pixels.size(); ++i) {
        const Rgb p = State.canvas.pixels[i];
        rgba[i * 4] = static_cast<uint8_t>(p >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(p);
        rgba[i * 4 + 3] = 0xFF;
    }
    return true;
}

std::optional<RunPlan> PageMenuFreshRun() {
    std::optional<RunPlan> next = std::move(State.fresh);
    // A moved-from optional still counts as holding a value, so without the reset the next call
    // would hand out an emptied plan.
    State.fresh.reset();
    return next;
}
