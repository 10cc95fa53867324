// The browser's front end. The machine runs on the page's thread: its waits become yields to
// the browser (the build's Asyncify turns emscripten_sleep into one), so the game's own code
// is the native build's. The page (pibbets.js) hands keys, visibility and sound requests in
// through the functions exported here, and takes the newest screen at each display frame.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/AudioDrift.h"
#include "host/KeyPositions.h"
#include "host/PadKeyboard.h"
#include "host/Rewinds.h"
#include "host/web/PageMenu.h"
#include "launcher/DataCheck.h"
#include "launcher/KeyMap.h"
#include "launcher/Launch.h"
#include "launcher/Options.h"
#include "platform/Host.h"
#include "platform/KeyboardController.h"
#include "platform/Machine.h"
#include "platform/Memory.h"
#include "platform/Mixer.h"
#include "platform/Vga.h"

namespace {

constexpr int64_t YieldEveryNs = 8'000'000;          // the page stays responsive while the machine catches up
constexpr int64_t UnpacedYieldEveryNs = 100'000'000; // at full speed: each yield costs a 4 ms timer
constexpr int HiddenLookMs = 100;                    // how often a hidden tab looks whether it is back
constexpr int MaxSleepMs = 4;                        // keys that come during a wait arrive soon after

struct PageInput {
    std::vector<uint8_t> keys;
    bool takesKeys = true; // a replay brings its own
    bool visible = true;
    bool unpaced = false; // a replay shown at full speed
    Volume volume;
    std::vector<LiveFrame> mix;
    std::vector<float> samples;
    KeyMap keyMap;
    PadKeyboard pads;
    // The time controls, as the window has them: F5 held rewinds, F6 held fast-forwards, F7
    // pauses and resumes, F8 steps a retrace while paused.
    bool rewinding = false;
    bool fast = false;
    bool paused = false;
    int steps = 0;
    bool pauseKeyDown = false, stepKeyDown = false; // a held key's repeats count once
};
PageInput Page;
class PageHost;
PageHost* Shown = nullptr;

EM_JS(void, ShowMode, (int mode), { Pibbets.showMode(mode); });
EM_JS(void, RunEnded, (int exitCode), { Pibbets.runEnded(exitCode); });
EM_JS(void, StartFailed, (const char* why), { Pibbets.startFailed(UTF8ToString(why)); });
EM_JS(void, DataRefused, (), { Pibbets.dataRefused(); });

void Take(const std::vector<uint8_t>& bytes) { Page.keys.insert(Page.keys.end(), bytes.begin(), bytes.end()); }

int64_t WallNs() { return static_cast<int64_t>(emscripten_get_now() * 1e6); }

class PageHost : public RewindingHost {
  public:
    void VideoModeChanged(uint8_t mode) override { ShowMode(mode); }

    // Kept for the page's next display frame, which paints the newest one (pibbets_frame).
    void Present(const uint8_t* screen, const uint8_t* dac) override {
        if (std::memcmp(shownScreen.data(), screen, shownScreen.size()) == 0 &&
            std::memcmp(shownDac.data(), dac, shownDac.size()) == 0)
            return;
        PictureChanged();
        Keep(screen, dac);
    }

    // The newest screen as RGBA, or null when the page already has it.
    const uint8_t* Frame(double& machineSeconds) {
        if (!fresh) return nullptr;
        fresh = false;
        machineSeconds = freshSeconds;
        if (PageMenuDraw(shownScreen.data(), shownDac.data(), rgba.data())) return rgba.data();
        for (int i = 0; i < ScreenPixels; ++i) {
            const uint8_t* c = shownDac.data() + shownScreen[i] * 3;
            for (int k = 0; k < 3; ++k)
                rgba[i * 4 + k] = static_cast<uint8_t>(((c[k] & 0x3F) << 2) | ((c[k] & 0x3F) >> 4));
            rgba[i * 4 + 3] = 0xFF;
        }
        return rgba.data();
    }

    int64_t Pace(int64_t nowNs, int64_t targetNs) override {
        // Nothing the page hands in can change before the next yield, so a step the wall clock
        // has already allowed needs no new look at it (a look costs more than a busy-wait's step).
        if (targetNs <= Time().allowedUntilNs) return targetNs;
        if (Rebuilding(nowNs)) { // unseen and unpaced, but the page keeps its turns
            if (WallNs() - lastYieldNs > UnpacedYieldEveryNs) Yield(0);
            else Time().allowedUntilNs = std::min(nowNs + UnpacedLookEveryNs, RebuildUntilNs());
            return std::min(targetNs, RebuildUntilNs());
        }
        if (RebuildArrived()) { // the rebuilt moment is shown at once
            RebuildReached(WallNs());
            Keep(MemoryAt(VgaWindowLinear), Vga.dac.data());
        }
        // A replay watched at full speed is not heard, as fast-forward is not.
        if (SoundStarts() && !Page.unpaced) MixerStartLiveOutput();
        while (true) {
            if (std::optional<RunPlan> next = PageMenuFreshRun()) StartAfresh(std::move(*next));
            if (!Page.rewinding) {
                const std::vector<uint8_t> releases = EndRewind(nowNs);
                Page.keys.insert(Page.keys.begin(), releases.begin(), releases.end());
            }
            const int64_t wallNs = WallNs();
            const TimeDecision d = DecideTime(Inputs(nowNs, targetNs, wallNs));
            if (d.speedChanged) Mixer.live = !Time().fast && !Page.unpaced;
            if (d.tookStep) --Page.steps;
            if (d.action == TimeAction::DeliverAt) {
                Deliver(Page.keys, d.atNs);
                Page.keys.clear();
                return d.atNs;
            }
            if (d.action == TimeAction::RunTo) {
                if (d.atNs == targetNs && wallNs - lastYieldNs > (Page.unpaced ? UnpacedYieldEveryNs : YieldEveryNs))
                    Yield(0);
                return d.atNs;
            }
            // Machine time stands still with the hidden tab or the menu, and looks less often.
            if (d.untilWallNs < 0) Yield(Page.visible && !PageMenuOpen() ? MaxSleepMs : HiddenLookMs);
            else Yield(static_cast<int>(std::clamp<int64_t>((d.untilWallNs - wallNs) / 1'000'000, 0, MaxSleepMs)));
        }
    }

    static constexpr int ScreenPixels = ScreenWidth * ScreenHeight;

    // The menu changed: the page paints the screen again, with it.
    void Redraw() { fresh = true; }

  private:
    void Keep(const uint8_t* screen, const uint8_t* dac) {
        std::memcpy(shownScreen.data(), screen, shownScreen.size());
        std::memcpy(shownDac.data(), dac, shownDac.size());
        fresh = true;
        freshSeconds = static_cast<double>(MachineTimeNs()) / NsPerSecond;
    }

    static TimeInputs Inputs(int64_t nowNs, int64_t targetNs, int64_t wallNs) {
        TimeInputs in;
        in.rewinding = Page.rewinding;
        in.fast = Page.fast;
        in.paused = Page.paused;
        in.steps = Page.steps;
        in.standingStill = !Page.visible || PageMenuOpen();
        in.keysWaiting = !Page.keys.empty();
        in.unpaced = Page.unpaced;
        in.nowNs = nowNs;
        in.targetNs = targetNs;
        in.wallNs = wallNs;
        return in;
    }

    void Yield(int ms) {
        emscripten_sleep(static_cast<unsigned>(ms));
        lastYieldNs = WallNs();
        Time().allowedUntilNs = -1; // keys or time controls may have come
    }

    int64_t lastYieldNs = 0;
    bool fresh = false;
    double freshSeconds = 0;
    std::vector<uint8_t> rgba = std::vector<uint8_t>(ScreenPixels * 4);
    std::vector<uint8_t> shownScreen = std::vector<uint8_t>(ScreenPixels);
    std::vector<uint8_t> shownDac = std::vector<uint8_t>(768);
};

// F5 to F8 (by their USB usages) are the page's time controls; the game never gets them.
bool TimeControl(int usage, bool down) {
    switch (usage) {
    case UsageRewind: Page.rewinding = down; break;
    case UsageFastForward: Page.fast = down; break;
    case UsageTimePause:
        if (down && !Page.pauseKeyDown) Page.paused = !Page.paused, Page.steps = 0;
        Page.pauseKeyDown = down;
        break;
    case UsageFrameStep:
        if (down && !Page.stepKeyDown && Page.paused) ++Page.steps;
        Page.stepKeyDown = down;
        break;
    default: return false;
    }
    return true;
}

} // namespace

extern "C" {

// The newest screen (320 x 200 RGBA) for the display frame, or null if it is already shown;
// pibbets_frame_seconds then says at what machine second it was made.
double FrameSeconds = 0;
EMSCRIPTEN_KEEPALIVE const uint8_t* pibbets_frame() { return Shown ? Shown->Frame(FrameSeconds) : nullptr; }
EMSCRIPTEN_KEEPALIVE double pibbets_frame_seconds() { return FrameSeconds; }

// A key by its USB HID usage (the page maps KeyboardEvent.code to it), as the window host
// turns SDL's scancodes into scan code set 1.
// The key map moves keys here as well.
EMSCRIPTEN_KEEPALIVE void pibbets_key(int usage, int down, int ctrl, int alt) {
    constexpr int F11 = 68, F12 = 69; // the page's, as they are the window's: never the game's
    if (PageMenuKey(usage, down != 0) || usage == F11 || usage == F12 || TimeControl(usage, down != 0) ||
        !Page.takesKeys)
        return;
    if (const auto move = Page.keyMap.keys.find(CodeOfUsage(usage)); KeyMapApplies() && move != Page.keyMap.keys.end())
        if (const int to = UsageAtCode(move->second); to != 0) usage = to;
    Take(SetOneBytes(usage, down != 0, KeyMods{ctrl != 0, alt != 0}));
}

// A controller's button by its index in the browser's standard layout, as the window host
// takes SDL's controller buttons.
EMSCRIPTEN_KEEPALIVE void pibbets_pad_button(int pad, int index, int down) {
    if (PageMenuButton(PadButtonOfStandard(index), down != 0)) return;
    if (Page.takesKeys) Take(Page.pads.Button(pad, PadButtonOfStandard(index), down != 0));
}

// An axis of the standard layout (0 and 1: the left stick), scaled as SDL's.
EMSCRIPTEN_KEEPALIVE void pibbets_pad_axis(int pad, int axis, int value) {
    if (Page.takesKeys) Take(Page.pads.Axis(pad, axis, static_cast<int16_t>(std::clamp(value, -32768, 32767))));
}

EMSCRIPTEN_KEEPALIVE void pibbets_pad_removed(int pad) {
    if (Page.takesKeys) Take(Page.pads.Removed(pad));
}

// The page's menu button, and a click or tap on the picture (in its 320 x 200 pixels).
EMSCRIPTEN_KEEPALIVE void pibbets_menu_toggle() { PageMenuToggle(); }
EMSCRIPTEN_KEEPALIVE void pibbets_menu_touch(int x, int y) { PageMenuTouch(x, y); }

EMSCRIPTEN_KEEPALIVE void pibbets_visible(int visible) { Page.visible = visible != 0; }

// The run's recording so far, for the page to offer as a download.
EMSCRIPTEN_KEEPALIVE const char* pibbets_recording() {
    static std::string text;
    text = RecordingUntil(MachineTimeNs());
    return text.c_str();
}

// The next `frames` of the live mix as floats for Web Audio, with the window host's drift rule.
EMSCRIPTEN_KEEPALIVE float* pibbets_sound(int frames) {
    Page.samples.resize(static_cast<size_t>(frames));
    std::vector<int16_t> out(static_cast<size_t>(frames));
    PullLiveMix(out.data(), frames, Page.volume, Page.mix);
    for (int i = 0; i < frames; ++i) Page.samples[static_cast<size_t>(i)] = out[static_cast<size_t>(i)] / 32768.0f;
    return Page.samples.data();
}

} // extern "C"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> gameArgs;
    for (const std::string& a : args) {
        if (a == "--unpaced") Page.unpaced = true; // the page's own: a replay watched at full speed
        else gameArgs.push_back(a);
    }
    const ParseResult parsed = ParseCommandLine(gameArgs);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "pibbets: %s\n", parsed.error.c_str());
        StartFailed(parsed.error.c_str());
        return 64;
    }
    // A data folder of the player's own is checked first: the table says what is missing.
    if (!parsed.options.dataDir.empty() && parsed.options.dataDir != PIBBETS_BUILD_DATA_DIR &&
        ReportDataCheck(parsed.options.dataDir, stdout) != 0) {
        std::fflush(stdout);
        DataRefused();
        return 1;
    }
    PlanResult prepared = PrepareRun(parsed.options, parsed.options.replayFile.empty());
    if (!prepared.error.empty()) {
        std::fprintf(stderr, "pibbets: %s\n", prepared.error.c_str());
        StartFailed(prepared.error.c_str());
        return prepared.exitCode;
    }
    Page.takesKeys = !prepared.plan.replay;
    const Options& o = prepared.plan.options;
    Page.keyMap = BuildKeyMap(o.keyBindings, o.buttonBindings);
    Page.pads = PadKeyboard(Page.keyMap);
    Page.volume = {o.musicVolume, o.effectsVolume, o.masterVolume};
    PageHost host;
    Shown = &host;
    StartPageMenu(prepared.plan, {[](const MenuSettings& s, MenuItem) {
                                      Page.volume = {s.musicVolume, s.effectsVolume, s.masterVolume};
                                      Page.keyMap = BuildKeyMap(s.keys, s.buttons);
                                      Page.pads = PadKeyboard(Page.keyMap);
                                  },
                                  [&host] { host.Redraw(); }});
    const int exitCode = RunWithRewinds(prepared.plan, host, RunGame);
    std::fflush(stdout);
    RunEnded(exitCode);
    return exitCode;
}
