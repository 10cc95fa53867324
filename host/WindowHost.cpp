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
    void Screenshot() const;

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
    return true;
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
        if (SDL_WaitEventTimeout(&e, shown && !focused ? FocusLookMs : SignalLookMs)) {
            Handle(e);
            while (SDL_PollEvent(&e)) Handle(e);
        }
        // The machine's thread may be standing still with the window: a quit signal closes it.
        if (QuitSignalled) Close();
        if (TakeFromMachine()) break;
        if (redraw && shown && !closed) display.Draw(mode == GraphicsMode ? screen.data() : nullptr, dac.data());
        redraw = false;
    }
    machine.join();
    return exitCode;
}

void WindowHost::RunMachine(int& exitCode) {
    exitCode = RunWithRewinds(plan, machineSide, run);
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
    if (mode == GraphicsMode && !shown && !closed) {
        display.Show();
        shown = link.shown = true;
        focused = link.focused = SDL_GetWindowFlags(display.Window()) & SDL_WINDOW_INPUT_FOCUS;
        link.Changed();
        PauseSoundWithTime();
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
    if (k.repeat && key == SDL_SCANCODE_F7) return; // held, it pauses once
    if (TimeControl(key, down)) return;
    if (key == SDL_SCANCODE_F12) { // the window's: neither the game nor the recording gets it
        if (down && !k.repeat) Screenshot();
        return;
    }
    const auto mods = static_cast<SDL_Keymod>(k.keysym.mod);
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
    case SDL_CONTROLLERBUTTONUP:
        Send(pads.Button(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN));
        break;
    case SDL_CONTROLLERAXISMOTION: Send(pads.Axis(e.caxis.which, e.caxis.axis, e.caxis.value)); break;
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
    PauseSoundWithTime();
}

// Called with the lock held: the sound stands still with machine time.
void WindowHost::PauseSoundWithTime() { sound.Pause(link.StandingStill() || link.paused || link.rewinding); }

// The game ends as quitting does; the rest of its way out is not shown.
void WindowHost::Close() {
    if (closed) return;
    closed = true;
    display.Hide();
    sound.Pause(true);
    std::lock_guard lock(link.mutex);
    link.closed = true;
    link.Changed();
}

void WindowHost::Screenshot() const {
    if (mode != GraphicsMode) return;
    const std::filesystem::path dir = !plan.temporarySaveDir ? plan.settings.saveDir : DefaultSaveDir();
    std::string error;
    const std::filesystem::path path =
        WriteScreenshot(dir, screen.data(), dac.data(), !plan.options.rawScreenshots, std::time(nullptr), error);
    // On standard error, as the host's other notes: standard output is the game's console.
    if (!path.empty()) ErrorLine("screenshot %s", path.c_str());
    else ErrorLine("cannot write a screenshot into %s: %s", dir.c_str(), error.c_str());
}

} // namespace

int RunInWindow(RunPlan& plan, RunOnHost run) {
    int exitCode = 1;
    {
        WindowHost host(plan, run);
        if (host.Open()) exitCode = host.Run();
    }
    SDL_Quit();
    return exitCode;
}
