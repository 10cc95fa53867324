// Runs of the program through its screens: a written data folder, a replay of key strokes,
// the events and the screens captured.
#pragma once

#include <gtest/gtest.h>

#include "Fixture.h"
#include "e2e/GameData.h"
#include "e2e/Program.h"

// In test mode the menu is up once the notice has faded, well before the first key.
constexpr double FirstKey = 4.0, KeyGap = 0.5, Settle = 0.35;

struct MenuRun {
    ProgramRun program;
    std::vector<std::string> events;
    std::vector<Capture> captures;
};

class ScreensRun : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        WriteMenuData(folder / "data");
    }

    // Key i of the script comes at FirstKey + i * KeyGap; the screen is captured Settle later.
    static double After(size_t step) { return FirstKey + static_cast<double>(step) * KeyGap + Settle; }

    MenuRun Run(const std::vector<uint8_t>& script, const ReplayStart& start = {},
                const std::vector<double>& captureAt = {}, const std::vector<std::string>& extra = {}) {
        std::vector<KeyStroke> keys;
        for (size_t i = 0; i < script.size(); ++i)
            keys.push_back({FirstKey + static_cast<double>(i) * KeyGap, script[i]});
        return RunKeys(keys, start, captureAt, extra);
    }

    MenuRun RunKeys(const std::vector<KeyStroke>& keys, const ReplayStart& start, const std::vector<double>& captureAt,
                    std::vector<std::string> extra) {
        WriteReplay(folder / "run.replay", folder / "data", keys, start);
        std::vector<std::string> args{"--headless",
                                      "--replay",
                                      (folder / "run.replay").string(),
                                      "--data",
                                      (folder / "data").string(),
                                      "--events",
                                      (folder / "ev.jsonl").string()};
        std::string times;
        for (const double t : captureAt) times += (times.empty() ? "" : ",") + std::to_string(t);
        if (!times.empty())
            extra.insert(extra.end(), {"--capture-frames", (folder / "frames").string(), "--capture-at", times});
        args.insert(args.end(), extra.begin(), extra.end());
        MenuRun run;
        run.program = RunPibbets(args);
        run.events = ReadLines(folder / "ev.jsonl");
        if (std::filesystem::exists(folder / "frames")) run.captures = ReadCaptures(folder / "frames");
        return run;
    }
};
