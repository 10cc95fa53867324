// Start-up and input latency seen from a front end, without a window: the time from process
// start to the first lit picture of a plain start with the machine paced to the wall clock,
// and the machine time from a key byte to the first presented screen that differs from the
// same run without it.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/RecordingHost.h"
#include "launcher/Launch.h"
#include "launcher/Options.h"
#include "platform/StartState.h"

namespace {

constexpr uint8_t SpaceDown = 0x39, SpaceUp = 0xB9;
constexpr int64_t RetraceNs = 1'000'000'000 / 70 + 1;
const auto ProcessStart = std::chrono::steady_clock::now();

std::string Level = "1"; // played for the latency

RunPlan PlanFor(const std::string& data, const std::string& saveDir, bool atLevel, const char* seconds) {
    std::vector<std::string> args = {"--data", data, "--save-dir", saveDir, "--run-for", seconds};
    if (atLevel) args.insert(args.end(), {"--level", Level, "--difficulty", "0", "--sound-card", "none"});
    const ParseResult parsed = ParseCommandLine(args);
    PlanResult prepared = PrepareRun(parsed.options, true);
    if (!parsed.error.empty() || !prepared.error.empty()) {
        std::fprintf(stderr, "%s%s\n", parsed.error.c_str(), prepared.error.c_str());
        std::exit(1);
    }
    return prepared.plan;
}

RecordingHost Play(const std::string& data, const std::string& saveDir, std::vector<TimedKey> keys, bool paced,
                   const char* seconds) {
    RunPlan plan = PlanFor(data, saveDir, !paced, seconds);
    ResetProgramState();
    RecordingHost host(std::move(keys), paced);
    RunGame(plan, &host);
    return host;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The first screen after the key that the run without it did not show at the same time.
void Latency(const std::string& data, const std::string& saveDir, int64_t keyNs) {
    const RecordingHost plain = Play(data, saveDir, {}, false, "3");
    const RecordingHost keyed = Play(data, saveDir, {{keyNs, SpaceDown}, {keyNs + 100'000'000, SpaceUp}}, false, "3");
    // A key's wait (its sound starting) may present a screen early; only a screen the plain run
    // shows nowhere within a retrace of it is the key's effect.
    const auto plainNear = [&](const PresentedScreen& k) {
        return std::any_of(plain.shown.begin(), plain.shown.end(), [&](const PresentedScreen& s) {
            return std::abs(s.machineNs - k.machineNs) <= RetraceNs && s.screen == k.screen;
        });
    };
    for (const PresentedScreen& k : keyed.shown) {
        if (k.machineNs < keyNs || plainNear(k)) continue;
        std::printf("latency-machine-ms %.2f\n", (k.machineNs - keyNs) / 1e6);
        return;
    }
    std::printf("latency-machine-ms none (no screen changed within %.1f s)\n",
                (keyed.shown.empty() ? 0 : keyed.shown.back().machineNs - keyNs) / 1e9);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s DATA SAVE-DIR [LEVEL]\n", argv[0]);
        return 64;
    }
    if (argc == 4) Level = argv[3];
    const RecordingHost paced = Play(argv[1], argv[2], {}, true, "3");
    const auto first =
        std::find_if(paced.shown.begin(), paced.shown.end(), [](const PresentedScreen& s) { return s.lit; });
    if (first == paced.shown.end()) std::printf("startup-first-picture-ms none\n");
    else
        std::printf("startup-first-picture-ms %.1f (machine %.1f)\n", Ms(first->wall - ProcessStart),
                    first->machineNs / 1e6);
    Latency(argv[1], argv[2], 1'500'000'000);
    return 0;
}
