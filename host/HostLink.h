// What the machine's thread and the window's thread hand each other, under one lock:
// finished screens one way, keyboard bytes, focus and the window's close the other way.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "host/menu/MenuFiles.h"
#include "launcher/Launch.h"
#include "platform/Vga.h"

struct HostLink {
    std::mutex mutex;
    std::condition_variable wake;       // the machine's thread waits on it
    std::atomic<bool> attention{false}; // keys, a close or a stand-still: the machine must look
    std::function<void()> notify;       // wakes the window's thread

    // From the machine.
    std::array<uint8_t, ScreenBytes> screen{};
    std::array<uint8_t, 768> dac{};
    int64_t screenTimeNs = 0;
    bool screenFresh = false;
    uint8_t mode = 0x03;
    bool finished = false;
    std::vector<LevelNews> news; // the game's level starts and ends, for the menu's progress

    // From the window.
    std::vector<uint8_t> keys;      // through the player's key map
    std::vector<uint8_t> typedKeys; // the same strokes off the map, for typed letters
    bool shown = false;
    bool focused = false;
    bool closed = false;
    bool keepRunning = false;
    bool liveSound = false; // an audio device pulls the mixer's live output

    // The time controls: host keys that the game never sees.
    bool rewinding = false;               // held: the run steps back a second at a time
    std::atomic<bool> fastForward{false}; // held: machine time runs faster than the wall clock
    bool paused = false;                  // the host's pause, apart from the game's own
    int steps = 0;                        // retraces asked for while paused

    // The port's menu: the machine is held while it is open, and serves what it asks for.
    bool held = false;
    std::optional<RunPlan> freshRun;        // a run to start in place of this one
    std::filesystem::path saveReplayAs;     // the run so far is to be saved as this replay
    std::optional<bool> replaySaved;        // and whether it was
    std::optional<AudioFilter> audioFilter; // for the run under way and its rebuilds
    bool Paused() const { return paused || held; }
    bool Asked() const { return freshRun || !saveReplayAs.empty() || audioFilter; }

    // Machine time stands still while the shown window lacks focus.
    bool StandingStill() const { return shown && !focused && !keepRunning && !closed; }
    // Called with the lock held after any change from the window.
    void Changed() {
        attention = !keys.empty() || closed || StandingStill() || rewinding || Paused() || Asked();
        wake.notify_all();
    }
};
