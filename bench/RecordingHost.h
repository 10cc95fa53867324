// A front end for the host figures: keeps every presented screen with its machine and wall
// times, hands in keyboard bytes at set machine times, and can pace to the wall clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/Host.h"
#include "platform/KeyboardController.h"
#include "platform/Machine.h"

struct PresentedScreen {
    int64_t machineNs = 0;
    std::chrono::steady_clock::time_point wall;
    std::vector<uint8_t> screen;
    bool lit = false; // some pixel shows a colour other than black
};

struct TimedKey {
    int64_t timeNs = 0;
    uint8_t byte = 0;
};

class RecordingHost : public Host {
  public:
    RecordingHost(std::vector<TimedKey> keys, bool paced) : keys(std::move(keys)), paced(paced) {}

    void VideoModeChanged(uint8_t mode) override { graphics = mode == 0x13; }

    void Present(const uint8_t* screen, const uint8_t* dac) override {
        if (!graphics) return;
        bool lit = false;
        for (int i = 0; i < 64000 && !lit; ++i)
            lit = dac[screen[i] * 3] | dac[screen[i] * 3 + 1] | dac[screen[i] * 3 + 2];
        shown.push_back(
            {MachineTimeNs(), std::chrono::steady_clock::now(), std::vector<uint8_t>(screen, screen + 64000), lit});
    }

    int64_t Pace(int64_t nowNs, int64_t targetNs) override {
        int64_t until = targetNs;
        if (next < keys.size() && keys[next].timeNs <= targetNs) until = std::max(nowNs, keys[next].timeNs);
        if (paced) std::this_thread::sleep_until(start + std::chrono::nanoseconds(until));
        while (next < keys.size() && keys[next].timeNs <= until) {
            KbcArrive(until, keys[next].byte);
            ++next;
        }
        return until;
    }

    std::vector<PresentedScreen> shown;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  private:
    std::vector<TimedKey> keys;
    size_t next = 0;
    bool paced = false;
    bool graphics = false;
};
