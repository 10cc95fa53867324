#include "host/WindowHost.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <thread>

#include "host/AudioOut.h"
#include "host/Display.h"
#include "host/HostLink.h"
#include "host/PacedHost.h"
#include "host/PadKeyboard.h"
#include "host/ScanCodes.h"
#include "host/KeyPositions.h"
#include "host/menu/MenuFiles.h"
#include "host/menu/MenuPicture.h"
#include "host/menu/MenuRuns.h"
#include "host/menu/MenuTexts.h"
#include "game/GameState.h"
#include "launcher/SettingsFile.h"
#include "launcher/DataFolder.h"
#include "launcher/ErrorLine.h"
#include "launcher/Launch.h"
#include "launcher/Png.h"
#include "launcher/QuitSignals.h"
#include "launcher/Screenshot.h"
#include "platform/Machine.h"
#include "platform/Vga.h"

namespace {

constexpr uint8_t GraphicsMode = 0x13;
constexpr int FocusLookMs = 50;
constexpr int SignalLookMs = 100; // a quit signal wakes no SDL wait: it is looked for this often
constexpr Uint32 HintShownMs = 6000;
constexpr int StickDeadZone = 8000;

// The game's level events reach the window's menu from the machine's thread.
HostLink* Listener = nullptr;

void HearEvent(const char* event, std::initializer_list<EventField> fields) {
    const std::optional<LevelNews> news = LevelNewsOf(event, fields, Game.Difficulty, Game.TimeLeft);
    if (!news || !Listener) return;
    {
        std::lock_guard lock(Listener->mutex);
        Listener->news.push_back(*news);
    }
    if (Listener->notify) Listener->notify();
}

std::optional<MenuKey> MenuKeyOf(SDL_Scancode key) {
    switch (key) {
    case SDL_SCANCODE_UP: return MenuKey::Up;
    case SDL_SCANCODE_DOWN: return MenuKey::Down;
    case SDL_SCANCODE_LEFT: return MenuKey::Left;
    case SDL_SCANCODE_RIGHT: return MenuKey::Right;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_SPACE: return MenuKey::Choose;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_BACKSPACE: return MenuKey::Back;
    default: return std::nullopt;
    }
}

// SDL's controller events go to the pad keyboard as they come.
constexpr bool SameButton(SDL_GameControllerButton sdl, PadButton pad) {
    return static_cast<int>(sdl) == static_cast<int>(pad);
}
static_assert(SameButton(SDL_CONTROLLER_BUTTON_A, PadA) && SameButton(SDL_CONTROLLER_BUTTON_BACK, PadBack) &&
              SameButton(SDL_CONTROLLER_BUTTON_START, PadStart) &&
              SameButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadLeftShoulder) &&
              SameButton(SDL_CONTROLLER_BUTTON_DPAD_UP, PadDpadUp) &&
              SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1 == PadButtonCount);
static_assert(SDL_CONTROLLER_AXIS_LEFTX == PadAxisLeftX && SDL_CONTROLLER_AXIS_LEFTY == PadAxisLeftY);

class WindowHost {
  public:
    WindowHost(RunPlan& plan, RunOnHost run)
        : plan(plan), run(run), machineSide(link),
          keyMap(BuildKeyMap(plan.options.keyBindings, plan.options.buttonBindings)), keys(RemapKeys(keyMap.keys)),
          pads(keyMap) {}
    bool Open();
    int Run();

  private:
    void Wake();
    void Handle(const SDL_Event& e);
    void HandleWindow(const SDL_WindowEvent& e);
    void HandleKey(const SDL_KeyboardEvent& k);
    bool TimeControl(SDL_Scancode key, bool down);
    void RunMachine(int& exitCode);
    void HandleController(const SDL_Event& e);
    void Send(const std::vector<uint8_t>& bytes) { Send(bytes, bytes); } // a controller's: no letters
    void Send(const std::vector<uint8_t>& mapped, const std::vector<uint8_t>& typed);
    void SetFocus(bool hasFocus);
    void Close();
    void PauseSoundWithTime();
    bool TakeFromMachine();
    void Screenshot();
    // The port's menu.
    void StartMenu();
    void OpenMenu(bool open);
    void MenuPress(std::optional<MenuKey> key);
    void Carry(const MenuAction& action);
    void ApplySetting(MenuItem setting);
    void StartAfresh(PlanResult next, bool watch);
    void Hear(const std::vector<LevelNews>& news);
    bool Overlaid() const;
    void Draw();
    void Compose();

    RunPlan& plan;
    RunOnHost run;
    HostLink link;
    PacedHost machineSide;
    Display display;
    AudioOut sound;
    KeyMap keyMap;
    KeyRemap keys; // the player's key map: the game is handed its own keys
    PadKeyboard pads;
    Uint32 wakeEvent = 0;
    std::atomic<bool> wakePending{false};
    std::array<uint8_t, ScreenBytes> screen{};
    std::array<uint8_t, 768> dac{};
    int64_t screenTimeNs = 0;
    uint8_t mode = 0x03;
    bool shown = false;
    bool focused = false;
    bool closed = false;
    bool redraw = false;
    std::set<SDL_Scancode> swallowed; // keys the host took: their release is the host's too
    bool takesKeys = true;            // a replay brings its own keys
    std::set<SDL_Scancode> gameHolds; // keys down as the game was told: their release goes to it
    Menu menu;
    bool menuOpen = false;
    bool hostPaused = false; // F7
    Uint32 hintUntilMs = 0;  // the first start's hint naming F1
    bool firstStart = false;
    std::filesystem::path settingsFile, progressFile;
    Canvas canvas;
};

// Only drivers that show something: without a display SDL would make do with an invisible
// window that no one could close. Wayland is tried only where there is one, as asking for it
// elsewhere spills its own error line.
bool StartVideo(std::string& error) {
    if (!std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("WAYLAND_DISPLAY") ? "wayland,x11,KMSDRM" : "x11,KMSDRM");
    SDL_SetHint(SDL_HINT_APP_NAME, "Pibbets"); // what the desktop and the sound server call us
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string(SDL_GetError()) + " (no display? --headless runs without one)";
        return false;
    }
    return true;
}

bool WindowHost::Open() {
    const Options& o = plan.options;
    std::string error;
    if (!StartVideo(error) || !display.Open({o.scale.value_or(0), o.fullscreen, o.aspect, o.vsync}, error)) {
        ErrorLine("cannot open a window: %s", error.empty() ? SDL_GetError() : error.c_str());
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) ErrorLine("no game controllers: %s", SDL_GetError());
    wakeEvent = SDL_RegisterEvents(1);
    link.keepRunning = o.keepRunning;
    sound.SetVolume({o.musicVolume, o.effectsVolume, o.masterVolume});
    plan.keepStart = !plan.replay; // a rewind rebuilds the run from its start
    takesKeys = !plan.replay;
    link.liveSound = sound.Open();
    sound.Pause(false);
    link.notify = [this] { Wake(); };
    StartMenu();
    return true;
}

void WindowHost::StartMenu() {
    const Options& o = plan.options;
    settingsFile = SettingsFilePath();
    std::error_code ec;
    firstStart = !settingsFile.empty() && !std::filesystem::exists(settingsFile, ec);
    menu.settings = MenuSettingsOf(o);
    progressFile = ProgressPath(PlayerSaveDir(o), DataFingerprint(plan.settings.dataDir));
    menu.progress = ReadProgress(progressFile);
    menu.situation.replaySaved = !LastReplay(ReplayFolder(o)).empty();
    Listener = &link;
    EventListener = HearEvent;
}

// Called from the machine's thread; one wake-up event at a time is enough.
void WindowHost::Wake() {
    if (wakePending.exchange(true)) return;
    SDL_Event e{};
    e.type = wakeEvent;
    SDL_PushEvent(&e);
}

int WindowHost::Run() {
    int exitCode = 0;
    std::thread machine([this, &exitCode] { RunMachine(exitCode); });
    while (true) {
        SDL_Event e;
        // SDL tells of a focus change a moment after it happened, and only when it looks.
        // While the machine is held no wake-ups come, and SDL does not always wake for a key
        // that came in with the one before: the menu looks again soon.
        int waitMs = (shown && !focused) || menuOpen || hostPaused ? FocusLookMs : SignalLookMs;
        if (hintUntilMs)
            waitMs = static_cast<int>(std::min<Uint32>(waitMs < 0 ? HintShownMs : waitMs,
                                                       hintUntilMs - std::min(hintUntilMs, SDL_GetTicks()) + 1));
        if (SDL_WaitEventTimeout(&e, waitMs)) {
            Handle(e);
            while (SDL_PollEvent(&e)) Handle(e);
        }
        // The machine's thread may be standing still with the window: a quit signal closes it.
        if (QuitSignalled) Close();
        if (TakeFromMachine()) break;
        if (hintUntilMs && SDL_GetTicks() >= hintUntilMs) hintUntilMs = 0, redraw = true;
        if (redraw && shown && !closed) Draw();
        redraw = false;
    }
    machine.join();
    return exitCode;
}

void WindowHost::RunMachine(int& exitCode) {
    exitCode = RunWithRewinds(plan, machineSide, run);
    EventListener = nullptr;
    std::lock_guard lock(link.mutex);
    link.finished = true;
    Wake();
}

// The latest finished screen; true when the game has ended.
bool WindowHost::TakeFromMachine() {
    wakePending = false;
    std::lock_guard lock(link.mutex);
    if (link.screenFresh) {
        screen = link.screen;
        dac = link.dac;
        screenTimeNs = link.screenTimeNs;
        mode = link.mode;
        link.screenFresh = false;
        redraw = true;
    }
    if (!link.news.empty()) {
        Hear(link.news);
        link.news.clear();
    }
    if (link.replaySaved) {
        menu.message = Say(*link.replaySaved ? Text::ReplaySaved : Text::ReplayNotSaved, menu.settings.language);
        menu.situation.replaySaved |= *link.replaySaved;
        link.replaySaved.reset();
        redraw = true;
    }
    if (mode == GraphicsMode && !shown && !closed) {
        display.Show();
        shown = link.shown = true;
        focused = link.focused = SDL_GetWindowFlags(display.Window()) & SDL_WINDOW_INPUT_FOCUS;
        link.Changed();
        PauseSoundWithTime();
        if (firstStart) hintUntilMs = SDL_GetTicks() + HintShownMs;
    }
    return link.finished;
}

void WindowHost::Handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT: Close(); break;
    case SDL_WINDOWEVENT: HandleWindow(e.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: HandleKey(e.key); break;
    case SDL_AUDIODEVICEADDED:
    case SDL_AUDIODEVICEREMOVED: sound.Handle(e.adevice); break;
    default: HandleController(e); break;
    }
}

void WindowHost::HandleWindow(const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: Close(); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: SetFocus(true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: SetFocus(false); break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: redraw = true; break;
    default: break;
    }
}

void WindowHost::HandleKey(const SDL_KeyboardEvent& k) {
    const bool down = k.state == SDL_PRESSED;
    const SDL_Scancode key = k.keysym.scancode;
    const bool altEnter = key == SDL_SCANCODE_RETURN && (k.keysym.mod & KMOD_ALT);
    if (down && (key == SDL_SCANCODE_F11 || altEnter)) {
        if (!k.repeat) display.ToggleFullscreen();
        swallowed.insert(key);
        return;
    }
    if (!down && swallowed.erase(key)) return;
    if (down && key == SDL_SCANCODE_F1) {
        if (k.repeat) return;
        swallowed.insert(key);
        if (menuOpen && menu.Listening()) MenuPress(MenuKey::Back);
        else OpenMenu(!menuOpen);
        return;
    }
    if (k.repeat && key == SDL_SCANCODE_F7) return; // held, it pauses once
    if (key == SDL_SCANCODE_F12) {                  // the window's: neither the game nor the recording gets it
        if (down && !k.repeat) Screenshot();
        return;
    }
    const auto mods = static_cast<SDL_Keymod>(k.keysym.mod);
    if (menuOpen) {
        if (!down) { // only keys the game was told of are let go for it
            if (gameHolds.erase(key)) Send(ScanCodeBytes(keys[key], false, mods), ScanCodeBytes(key, false, mods));
            return;
        }
        if (menu.Listening()) Carry(menu.PressKey(static_cast<KeyCode>(CodeOfUsage(key))));
        else MenuPress(MenuKeyOf(key));
        if (!gameHolds.count(key)) swallowed.insert(key); // its release is the menu's too
        return;
    }
    if (TimeControl(key, down)) return;
    if (takesKeys) down ? (void)gameHolds.insert(key) : (void)gameHolds.erase(key);
    Send(ScanCodeBytes(keys[key], down, mods), ScanCodeBytes(key, down, mods));
}

// F5 held rewinds, F6 held fast-forwards, F7 pauses and resumes, F8 steps a retrace while
// paused. The game reads none of them, and never gets them.
bool WindowHost::TimeControl(SDL_Scancode key, bool down) {
    std::lock_guard lock(link.mutex);
    switch (key) {
    case SDL_SCANCODE_F5: link.rewinding = down; break;
    case SDL_SCANCODE_F6: link.fastForward = down; break;
    case SDL_SCANCODE_F7:
        if (down) link.paused = !link.paused, link.steps = 0;
        hostPaused = link.paused;
        redraw = true;
        break;
    case SDL_SCANCODE_F8:
        if (down && link.paused) ++link.steps;
        break;
    default: return false;
    }
    link.Changed();
    PauseSoundWithTime();
    return true;
}

void WindowHost::HandleController(const SDL_Event& e) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: SDL_GameControllerOpen(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED:
        Send(pads.Removed(e.cdevice.which));
        if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which)) SDL_GameControllerClose(pad);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        const int button = e.cbutton.button;
        if (button == PadBack) {
            if (down && menuOpen && menu.Listening()) MenuPress(MenuKey::Back);
            else if (down) OpenMenu(!menuOpen);
        } else if (menuOpen && down) {
            if (menu.Listening() && button < PadButtonCount)
                Carry(menu.PressButton(PadButtonNames[static_cast<size_t>(button)]));
            else MenuPress(MenuKeyOfButton(button));
        } else {
            Send(pads.Button(e.cbutton.which, button, down)); // a release always: the game may hold it
        }
        break;
    }
    case SDL_CONTROLLERAXISMOTION:
        if (!menuOpen || std::abs(e.caxis.value) < StickDeadZone)
            Send(pads.Axis(e.caxis.which, e.caxis.axis, e.caxis.value));
        break;
    default: break;
    }
}

// A replay brings its own keys; the player's would change what it plays. The machine takes
// the mapped bytes or the typed ones as the game reads them when they arrive.
void WindowHost::Send(const std::vector<uint8_t>& mapped, const std::vector<uint8_t>& typed) {
    if ((mapped.empty() && typed.empty()) || !takesKeys) return;
    std::lock_guard lock(link.mutex);
    link.keys.insert(link.keys.end(), mapped.begin(), mapped.end());
    link.typedKeys.insert(link.typedKeys.end(), typed.begin(), typed.end());
    link.Changed();
}

void WindowHost::SetFocus(bool hasFocus) {
    focused = hasFocus;
    std::lock_guard lock(link.mutex);
    link.focused = hasFocus;
    link.Changed();
    // Needs the lock still held and the new focus already in the link, since the link decides
    // whether time stands still.
    PauseSoundWithTime();
}

// Called with the lock held: the sound stands still with machine time.
void WindowHost::PauseSoundWithTime() { sound.Pause(link.StandingStill() || link.Paused() || link.rewinding); }

// The game ends as quitting does; the rest of its way out is not shown.
void WindowHost::Close() {
    // A second close request, such as SDL_QUIT after the window's own close event, changes
    // nothing.
    if (closed) return;
    closed = true;
    display.Hide();
    sound.Pause(true);
    std::lock_guard lock(link.mutex);
    link.closed = true;
    link.Changed();
}

void WindowHost::Screenshot() {
    if (mode != GraphicsMode) return;
    const std::filesystem::path dir = !plan.temporarySaveDir ? plan.settings.saveDir : DefaultSaveDir();
    std::string error;
    std::vector<uint8_t> rgb = ScreenToRgb(screen.data(), dac.data());
    if (Overlaid()) { // what the window shows
        Compose();
        for (size_t i = 0; i < canvas.pixels.size(); ++i)
            for (size_t c = 0; c < 3; ++c) rgb[i * 3 + c] = static_cast<uint8_t>(canvas.pixels[i] >> (16 - 8 * c));
    }
    const std::filesystem::path path =
        WriteScreenshotRgb(dir, rgb, !plan.options.rawScreenshots, std::time(nullptr), error);
    // On standard error, as the host's other notes: standard output is the game's console.
    if (!path.empty()) ErrorLine("screenshot %s", path.c_str());
    else ErrorLine("cannot write a screenshot into %s: %s", dir.c_str(), error.c_str());
}

bool WindowHost::Overlaid() const { return mode == GraphicsMode && (menuOpen || hostPaused || hintUntilMs); }

void WindowHost::Draw() {
    if (!Overlaid()) return display.Draw(mode == GraphicsMode ? screen.data() : nullptr, dac.data());
    Compose();
    display.DrawPixels(canvas.pixels.data());
}

// The screen with the menu, the pause mark or the hint over it.
void WindowHost::Compose() {
    PaintScreen(canvas, screen.data(), dac.data());
    if (menuOpen) DrawMenu(canvas, menu);
    else if (hostPaused) DrawPauseMark(canvas);
    if (!menuOpen && hintUntilMs) DrawMenuHint(canvas, menu.settings.language);
}

// The machine is held while the menu is open, as F7 holds it.
void WindowHost::OpenMenu(bool open) {
    if (open) menu.Open();
    menuOpen = open;
    hintUntilMs = 0;
    redraw = true;
    std::lock_guard lock(link.mutex);
    link.held = open;
    link.Changed();
    PauseSoundWithTime();
}

void WindowHost::MenuPress(std::optional<MenuKey> key) {
    if (key) Carry(menu.Press(*key));
}

void WindowHost::Carry(const MenuAction& action) {
    using Kind = MenuAction::Kind;
    redraw = true;
    switch (action.kind) {
    case Kind::None: break;
    case Kind::Resume: OpenMenu(false); break;
    case Kind::StartLevel:
    case Kind::RestartLevel: StartAfresh(LevelRun(plan.options, action.level, action.difficulty), false); break;
    case Kind::WatchReplay: StartAfresh(WatchRun(plan.options, LastReplay(ReplayFolder(plan.options))), true); break;
    case Kind::SaveReplay: {
        std::lock_guard lock(link.mutex);
        link.saveReplayAs = NewReplayPath(ReplayFolder(plan.options), static_cast<long long>(std::time(nullptr)));
        link.Changed();
        break;
    }
    case Kind::Quit: Close(); break;
    case Kind::Changed: ApplySetting(action.setting); break;
    }
}

// A new run in place of the one under way; the menu closes on it.
void WindowHost::StartAfresh(PlanResult next, bool watch) {
    if (!next.error.empty()) {
        menu.message = next.error;
        return;
    }
    takesKeys = !watch;
    gameHolds.clear();
    menu.situation.level = 0;
    {
        std::lock_guard lock(link.mutex);
        link.freshRun = std::move(next.plan);
        link.keys.clear();
        link.typedKeys.clear();
    }
    OpenMenu(false);
}

// Each change at once, and into the settings file; the run's own options follow, so that a
// level started from the menu keeps them.
void WindowHost::ApplySetting(MenuItem setting) {
    const MenuSettings& s = menu.settings;
    ApplyMenuSetting(s, setting, plan.options);
    switch (setting) {
    case MenuItem::MasterVolume:
    case MenuItem::MusicVolume:
    case MenuItem::EffectsVolume:
        sound.SetVolume({s.musicVolume, s.effectsVolume, s.masterVolume});
        sound.Preview();
        break;
    case MenuItem::AudioFilter: {
        std::lock_guard lock(link.mutex);
        link.audioFilter = s.audioFilter ? AudioFilter::Card : AudioFilter::Off;
        link.Changed();
        break;
    }
    case MenuItem::Size: display.SetSize(std::max(s.size, 0), s.size == SizeFullScreen); break;
    case MenuItem::Aspect:
        display.SetAspect(s.aspect);
        display.SetSize(std::max(s.size, 0), s.size == SizeFullScreen);
        break;
    case MenuItem::Keys:
        keyMap = BuildKeyMap(s.keys, s.buttons);
        keys = RemapKeys(keyMap.keys);
        pads = PadKeyboard(keyMap);
        break;
    case MenuItem::Language: menu.message = Say(Text::NextStart, s.language); break;
    default: break;
    }
    if (!SaveMenuSetting(settingsFile, s, setting)) menu.message = "cannot write " + settingsFile.string();
}

void WindowHost::Hear(const std::vector<LevelNews>& news) {
    bool changed = false;
    for (const LevelNews& n : news) changed |= ::Hear(menu, n);
    if (changed && !WriteProgress(progressFile, menu.progress)) ErrorLine("cannot write %s", progressFile.c_str());
}

} // namespace

int RunInWindow(RunPlan& plan, RunOnHost run) {
    int exitCode = 1;
    {
        // The inner block destroys the host, and the display and sound in it, before SDL_Quit.
        WindowHost host(plan, run);
        if (host.Open()) exitCode = host.Run();
    }
    SDL_Quit();
    return exitCode;
}
