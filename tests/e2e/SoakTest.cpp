// An hour of play on random keys: nothing leaks on the machine or the host, and no frame is lost.
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>

#include "Fixture.h"
#include "e2e/Program.h"
#include "platform/Machine.h"

namespace {

namespace fs = std::filesystem;
using SoakTest = MachineTest;

constexpr int CaptureEvery = 700; // retraces: one picture each ten seconds

// Menus, cursor, skip, pause and the number row; never "J", which says yes to quitting.
std::string RandomKeysReplay(unsigned seed, int64_t endUs) {
    static constexpr uint8_t Keys[] = {0x1c, 0x01, 0x48, 0x50, 0x4b, 0x4d, 0x39, 0x02, 0x03,
                                       0x04, 0x05, 0x06, 0x31, 0x19, 0x1f, 0x10, 0x1e};
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, sizeof Keys - 1);
    std::uniform_int_distribution<int64_t> gapUs(30'000, 1'500'000);
    std::uniform_int_distribution<int64_t> holdUs(20'000, 400'000);
    std::string text = "pibbets-replay 1\ntime-of-day 10:00:00\nparams\n";
    char line[40];
    for (int64_t t = 1'000'000; t < endUs - 2'000'000;) {
        const uint8_t key = Keys[pick(random)];
        const int64_t up = t + holdUs(random);
        std::snprintf(line, sizeof line, "k %lld %02x\nk %lld %02x\n", static_cast<long long>(t), key,
                      static_cast<long long>(up), key | 0x80);
        text += line;
        t = up + gapUs(random);
    }
    return text + "end " + std::to_string(endUs) + "\n";
}

long FieldOf(const std::string& line, const std::string& key) {
    return std::stol(line.substr(line.find("\"" + key + "\":") + key.size() + 3));
}

struct SoakFigures {
    std::vector<long> heapFreeAtMenus;
    std::vector<bool> musicAtMenus; // music off releases its module
    size_t levels = 0;
    int64_t frames = 0;
    long peakHostKb = 0;
};

SoakFigures Soak(const fs::path& folder, const std::string& name, unsigned seed, int64_t endUs) {
    const auto replay = folder / (name + ".replay");
    const auto events = folder / (name + ".jsonl");
    const auto frames = folder / (name + "-frames");
    const std::string text = RandomKeysReplay(seed, endUs);
    WriteBytes(replay, std::vector<uint8_t>(text.begin(), text.end()));
    const ProgramRun run =
        RunPibbets({"--headless", "--replay", replay.string(), "--data", PIBBETS_DATA_DIR, "--save-dir",
                    (folder / name).string(), "--events", events.string(), "--capture-frames", frames.string(),
                    "--capture-every", std::to_string(CaptureEvery)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto lines = ReadLines(events);
    EXPECT_TRUE(EventsOf(lines, "runtime-error").empty());
    SoakFigures figures;
    for (const auto& choice : EventsOf(lines, "menu-choice")) {
        figures.heapFreeAtMenus.push_back(FieldOf(choice, "heapFree"));
        figures.musicAtMenus.push_back(choice.find("\"music\":true") != std::string::npos);
    }
    figures.levels = EventsOf(lines, "level-start").size();
    std::vector<fs::path> pictures;
    for (const auto& e : fs::directory_iterator(frames)) pictures.push_back(e.path());
    std::sort(pictures.begin(), pictures.end());
    // Picture k is retrace k * CaptureEvery, at the very microsecond that retrace begins.
    for (size_t k = 0; k < pictures.size(); ++k) {
        const int64_t retrace = static_cast<int64_t>(k + 1) * CaptureEvery;
        EXPECT_EQ(std::stoll(pictures[k].filename().string().substr(1)), RetraceStartNs(retrace) / NsPerUs) << k;
    }
    figures.frames = static_cast<int64_t>(pictures.size()) * CaptureEvery;
    EXPECT_EQ(static_cast<int64_t>(pictures.size()), RetraceIndexAt(endUs * NsPerUs) / CaptureEvery);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    figures.peakHostKb = usage.ru_maxrss;
    return figures;
}

TEST_F(SoakTest, AnHourOfRandomKeysLeaksNothingAndLosesNoFrame) {
    constexpr int64_t HourUs = 3600LL * 1'000'000;
    const SoakFigures warmUp = Soak(folder, "short", 12, HourUs / 10);
    const SoakFigures hour = Soak(folder, "hour", 12, HourUs);
    std::printf("soak: %lld frames in %lld s of machine time, %zu levels, %zu menus\n",
                static_cast<long long>(hour.frames), static_cast<long long>(HourUs / 1'000'000), hour.levels,
                hour.heapFreeAtMenus.size());
    std::printf("soak: heap free at each menu:");
    for (size_t i = 0; i < hour.heapFreeAtMenus.size(); ++i)
        std::printf(" %ld%s", hour.heapFreeAtMenus[i], hour.musicAtMenus[i] ? "" : "(music off)");
    std::printf("\nsoak: peak host memory %ld kB after 6 min, %ld kB after 60 min\n", warmUp.peakHostKb,
                hour.peakHostKb);
    ASSERT_GE(hour.heapFreeAtMenus.size(), 3u) << "the keys should come back to the menu now and then";
    EXPECT_GE(hour.levels, 1u);
    // The same free size at every menu with the music in the same state.
    long freeWith[2] = {-1, -1};
    for (size_t i = 0; i < hour.heapFreeAtMenus.size(); ++i) {
        long& first = freeWith[hour.musicAtMenus[i]];
        if (first < 0) first = hour.heapFreeAtMenus[i];
        EXPECT_EQ(hour.heapFreeAtMenus[i], first) << "menu " << i;
    }
    // Ten times the play, the same peak: a leak of even a few bytes a frame would show in
    // megabytes. The address sanitizer keeps freed memory in quarantine, so there the peak
    // grows with the play itself and says nothing of leaks (its own leak check does).
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(hour.peakHostKb, warmUp.peakHostKb + 4096);
#endif
}

} // namespace
