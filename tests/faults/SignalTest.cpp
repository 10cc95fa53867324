// SIGINT, SIGTERM and SIGHUP at any moment of a run end it as a closed window does.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <thread>

#include "Fixture.h"
#include "e2e/ScreensRun.h"
#include "faults/FaultData.h"
#include "launcher/Replay.h"

namespace {

namespace fs = std::filesystem;
using SignalTest = MachineTest;

bool WaitForStart(const fs::path& events) {
    for (int i = 0; i < 5000; ++i) {
        if (!ReadLines(events).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The WAV's header tells the bytes that follow it: the capture was finished, not cut off.
void ExpectWholeWav(const fs::path& wav) {
    const std::vector<uint8_t> b = ReadBytes(wav);
    ASSERT_GE(b.size(), 44u) << wav;
    const auto dword = [&](size_t at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24); };
    EXPECT_EQ(static_cast<size_t>(dword(40)), b.size() - 44);
    EXPECT_EQ(static_cast<size_t>(dword(4)), b.size() - 8);
}

// Every signal that ends a run (the terminal closed among them) at every moment: loading, the
// intro, a level; the run shuts down as a closed window does, every output whole, and the
// exit status tells a script that the run was cut short.
TEST_F(SignalTest, EverySignalAtAnyMomentWritesEveryOutputWholeAndExitsWithTheSignal) {
    WriteFaultData(folder / "data", 200);
    struct Case {
        int signal;
        int afterMs;
        bool twice; // a second signal, as an impatient Ctrl+C, while the first is handled
        bool level; // in a level, else from the start: loading and the intro
    };
    int n = 0;
    for (const Case c : {Case{SIGTERM, 0, false, true}, Case{SIGINT, 1, false, true}, Case{SIGHUP, 5, false, true},
                         Case{SIGINT, 20, true, true}, Case{SIGHUP, 60, false, true}, Case{SIGINT, 150, false, true},
                         Case{SIGTERM, 300, true, true}, Case{SIGHUP, 0, false, false}, Case{SIGHUP, 40, false, false},
                         Case{SIGTERM, 40, false, false}, Case{SIGINT, 200, false, false}}) {
        const std::string name = std::to_string(++n);
        const fs::path save = folder / ("save" + name), events = folder / ("ev" + name + ".jsonl");
        const fs::path recording = folder / ("rec" + name), wav = folder / ("au" + name + ".wav");
        fs::create_directories(save);
        std::vector<std::string> args = {
            "--headless",       "--run-for",       "1000000",   "--data",        (folder / "data").string(),
            "--save-dir",       save.string(),     "--events",  events.string(), "--record",
            recording.string(), "--capture-audio", wav.string()};
        if (c.level) args.insert(args.end(), {"--level", "1"});
        const StartedRun started = StartPibbets(args);
        ASSERT_TRUE(WaitForStart(events));
        std::this_thread::sleep_for(std::chrono::milliseconds(c.afterMs));
        kill(started.pid, c.signal);
        if (c.twice) kill(started.pid, c.signal == SIGINT ? SIGTERM : SIGINT);
        const ProgramRun run = FinishPibbets(started);
        SCOPED_TRACE(std::to_string(c.signal) + " after " + std::to_string(c.afterMs) + " ms" +
                     (c.level ? " in a level" : " from the start"));
        // Of two signals sent at once, either may come first.
        if (c.twice) {
            EXPECT_TRUE(run.exitCode == 128 + SIGINT || run.exitCode == 128 + SIGTERM) << run.exitCode;
        } else {
            EXPECT_EQ(run.exitCode, 128 + c.signal) << run.err;
        }
        const auto lines = ReadLines(events);
        // The game's way out ran to its end: the exit steps, not the signal, ended the program.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().substr(lines.back().find("\"event\"")), "\"event\":\"exit\",\"code\":0}");
        // Before the loading is done there is nothing to write; after it, exactly once.
        const bool written = EventsOf(lines, "settings-written").size() == 1;
        EXPECT_EQ(fs::exists(save / "Settings.Set"), written);
        if (written) { EXPECT_EQ(ReadBytes(save / "Settings.Set"), (std::vector<uint8_t>{1, 1})); }
        EXPECT_LT(std::stod(lines.back().substr(lines.back().find("\"t\":") + 4)), 1000000.0)
            << "the signal ended the run";
        const std::vector<uint8_t> text = ReadBytes(recording);
        const ReplayParse parsed = ParseReplay(std::string(text.begin(), text.end()));
        EXPECT_EQ(parsed.error, "");
        ExpectWholeWav(wav);
        // The recording stops where the signal stopped the run: its replay ends the same.
        const fs::path replayed = folder / ("replayed" + name + ".jsonl");
        const ProgramRun again =
            RunPibbets({"--headless", "--replay", recording.string(), "--data", (folder / "data").string(), "--events",
                        replayed.string(), "--run-for", std::to_string(parsed.replay.endUs / 1e6)});
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(ReadLines(replayed), lines);
    }
}

// A FIFO nobody writes to: opening it must not wait for a writer, and the wait for its
// bytes ends at the signal. Before the game started there is nothing to shut down.
TEST_F(SignalTest, ReplayFromAFifoWithoutWriterEndsAtTheSignal) {
    const fs::path fifo = folder / "replay";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const int signal : {SIGTERM, SIGINT}) {
        const StartedRun started = StartPibbets({"--headless", "--replay", fifo.string()});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(started.pid, signal);
        const ProgramRun run = FinishPibbets(started, 3000);
        EXPECT_EQ(run.exitCode, 128 + signal) << run.err;
        EXPECT_EQ(run.err, "pibbets: cannot read replay " + fifo.string() + ": stopped by a signal\n");
    }
}

// The same pipe with a writer is read as a replay: one can come straight from another program.
TEST_F(SignalTest, ReplayFromAFifoWithAWriterPlays) {
    WriteFaultData(folder / "data", 200);
    const fs::path fifo = folder / "replay", events = folder / "ev.jsonl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const StartedRun started = StartPibbets(
        {"--headless", "--replay", fifo.string(), "--data", (folder / "data").string(), "--events", events.string()});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        std::ofstream writer(fifo);
        writer << "pibbets-replay 1\nparams\nlevel 1 0\nend 500000\n";
    }
    const ProgramRun run = FinishPibbets(started, 20'000);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(EventsOf(ReadLines(events), "level-start").size(), 1u);
}

// The settings file is read at every start: one that is a FIFO or a device is left out with
// a note, and the program goes on.
TEST_F(SignalTest, SettingsFileThatIsNoRegularFileIsLeftOut) {
    const fs::path config = folder / "config" / "pibbets";
    fs::create_directories(config);
    ASSERT_EQ(mkfifo((config / "pibbets.conf").c_str(), 0600), 0);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    const ProgramRun fifo = FinishPibbets(StartPibbets({"--version"}), 3000);
    fs::remove(config / "pibbets.conf");
    fs::create_symlink("/dev/zero", config / "pibbets.conf");
    const ProgramRun device = FinishPibbets(StartPibbets({"--version"}), 3000);
    unsetenv("XDG_CONFIG_HOME");
    for (const ProgramRun& run : {fifo, device}) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("pibbets "), std::string::npos);
        EXPECT_EQ(run.err, "pibbets: " + (config / "pibbets.conf").string() + ": not read: not a regular file\n");
    }
}

using ShutdownFadeTest = ScreensRun;

// The run's end falling inside the fade-out after the player quit no longer cuts the
// shut-down short: the settings are still written, once.
TEST_F(ShutdownFadeTest, RunEndingDuringTheFadeOutStillWritesTheSettings) {
    const MenuRun run = Run({Scan::Up, Scan::Enter, Scan::J}, {}, {}, {"--run-for", std::to_string(After(2))});
    EXPECT_EQ(run.program.exitCode, 0) << run.program.err;
    const auto choices = EventsOf(run.events, "menu-choice");
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_NE(choices[0].find("\"choice\":7"), std::string::npos);
    const auto written = EventsOf(run.events, "settings-written");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NE(written[0].find("\"ok\":true"), std::string::npos);
    EXPECT_GT(std::stod(written[0].substr(5)), After(2)) << "the run's end came before the settings";
}

using QuitAroundSaveTest = ScreensRun;

// The run ended (as a closed window or a signal ends it) at every moment around a save: the
// saved game is the old one or the new one, never anything between, and the game ends as usual.
TEST_F(QuitAroundSaveTest, SavedGameIsTheOldOrTheNewOne) {
    WriteLevel(folder / "data", 3, 30);
    const std::vector<uint8_t> old = {2, 5}, saved = {0, 3};
    const fs::path save = folder / "save";
    // From the level to the menu, down to save, Enter: the save is made when Enter goes up.
    const std::vector<KeyStroke> keys = {{1.5, Scan::Esc}, {2.0, Scan::Down}, {2.5, Scan::Down}, {3.0, Scan::Enter}};
    std::set<std::vector<uint8_t>> seen;
    for (int us = -300; us <= 300; us += 20) {
        SCOPED_TRACE(us);
        fs::remove_all(save);
        fs::create_directories(save);
        WriteBytes(save / "SAVEFILE.DAT", old);
        char stop[32];
        std::snprintf(stop, sizeof stop, "%.6f", 3.06 + us * 1e-6);
        const MenuRun run = RunKeys(keys, {}, {}, {"--level", "3", "--save-dir", save.string(), "--run-for", stop});
        EXPECT_EQ(run.program.exitCode, 0) << run.program.err;
        ExpectCleanEnd(run.program, folder / "ev.jsonl", save);
        EXPECT_EQ(EventsOf(run.events, "settings-written").size(), 1u);
        const std::vector<uint8_t> bytes = ReadBytes(save / "SAVEFILE.DAT");
        EXPECT_TRUE(bytes == old || bytes == saved) << bytes.size();
        seen.insert(bytes);
    }
    EXPECT_EQ(seen.size(), 2u) << "the stops do not straddle the save";
}

} // namespace
