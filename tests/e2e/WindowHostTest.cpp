#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>

#include "Fixture.h"
#include "e2e/Program.h"
#include "e2e/XDisplay.h"
#include "launcher/Png.h"
#include "launcher/Replay.h"

namespace {

constexpr int ScreenW = 1024, ScreenH = 768;
constexpr int WindowW = 960, WindowH = 720; // 3 x 320 x 240: the largest that fits

class WindowHostTest : public MachineTest {
  protected:
    std::vector<std::string> Args(const std::string& recording, const std::string& events) {
        return {"--data",     (folder / "data").string(),
                "--save-dir", (folder / "save").string(),
                "--record",   recording,
                "--events",   events};
    }

    // The window's picture brought back to 320 x 200: the middle of each source pixel.
    static std::vector<uint8_t> ScaledBack(const std::vector<uint8_t>& rgb, int w, int h) {
        std::vector<uint8_t> back;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const int wx = (2 * x + 1) * w / 640, wy = (2 * y + 1) * h / 400;
                for (int c = 0; c < 3; ++c) back.push_back(rgb[(static_cast<size_t>(wy) * w + wx) * 3 + c]);
            }
        return back;
    }

    // Waits for the screenshot line the host prints and gives the file it names.
    static std::string ScreenshotFile(const StartedRun& run, size_t lineNumber) {
        for (int waited = 0; waited < 10'000; waited += 10) {
            std::istringstream out(ErrorsSoFar(run));
            std::vector<std::string> lines;
            for (std::string line; std::getline(out, line);)
                if (line.rfind("pibbets: screenshot ", 0) == 0) lines.push_back(line.substr(20));
            if (lines.size() >= lineNumber) return lines[lineNumber - 1];
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

    static Replay ReadRecording(const std::string& recording) {
        const std::vector<uint8_t> text = ReadBytes(recording);
        const ReplayParse live = ParseReplay(std::string(text.begin(), text.end()));
        EXPECT_EQ(live.error, "") << recording;
        return live.replay;
    }

    // The keys a window run recorded, as the game got them.
    static std::vector<uint8_t> RecordedBytes(const std::string& recording) {
        std::vector<uint8_t> bytes;
        for (const ReplayKey& k : ReadRecording(recording).keys) bytes.push_back(k.byte);
        return bytes;
    }

    // The live recording plays back headless to the same events, up to where it was closed.
    void ExpectReplaysAlike(const std::string& recording, const std::string& events, const std::string& data) {
        const Replay live = ReadRecording(recording);
        const std::string replayed = (folder / "replayed.jsonl").string();
        const ProgramRun again = RunPibbets({"--headless", "--replay", recording, "--data", data, "--events", replayed,
                                             "--run-for", std::to_string(live.endUs / 1'000'000.0)});
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(ReadLines(replayed), ReadLines(events));
    }
};

// The window never gets focus, so the game stands still from the moment it shows: everything
// here happens on one screen, whatever the machine's load.
TEST_F(WindowHostTest, WindowShowsTheScreenTakesKeysAndClosesAsQuitting) {
    VirtualScreen screen(ScreenW, ScreenH);
    if (!screen.Running()) GTEST_SKIP() << "no Xvfb";
    XClient x(screen.Name());
    ASSERT_TRUE(x.Connected()) << screen.Name();
    x.AnnounceWindowManager();
    const std::string recording = (folder / "live.replay").string(), events = (folder / "live.jsonl").string();
    const StartedRun run = StartPibbets(Args(recording, events), screen.Name());
    struct EndsOnFailure { // a failed expectation must not leave the game standing still
        const StartedRun& run;
        bool finished = false;
        ~EndsOnFailure() {
            if (finished) return;
            kill(run.pid, SIGKILL);
            FinishPibbets(run);
        }
    } guard{run};
    const unsigned long window = x.FindWindow("Pibbets", 20'000);
    ASSERT_NE(window, 0u) << ErrorsSoFar(run);

    int w = 0, h = 0;
    x.Size(window, w, h);
    EXPECT_EQ(w, WindowW);
    EXPECT_EQ(h, WindowH);

    x.Tap(window, "F12");
    const std::string png = ScreenshotFile(run, 1);
    const std::vector<uint8_t> shown = ScaledBack(x.Capture(window, w, h), w, h);
    int pw = 0, ph = 0;
    std::vector<uint8_t> saved;
    ASSERT_TRUE(ReadPng(png, pw, ph, saved)) << png;
    // The picture has the shape shown, each screen pixel 5 columns by 6 rows.
    ASSERT_EQ(pw, 1600);
    ASSERT_EQ(ph, 1200);
    std::vector<uint8_t> savedScreen;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            for (int c = 0; c < 3; ++c) savedScreen.push_back(saved[(static_cast<size_t>(y) * 6 * pw + x * 5) * 3 + c]);
    EXPECT_TRUE(savedScreen == shown) << "the window does not show what F12 saved";
    EXPECT_EQ(std::filesystem::path(png).parent_path(), folder / "save");

    x.Tap(window, "a");
    x.Key(window, "Up", true);
    x.Key(window, "Up", false);
    x.Close(window);
    guard.finished = true;
    const ProgramRun done = FinishPibbets(run);
    EXPECT_EQ(done.exitCode, 0) << done.err;
    EXPECT_TRUE(std::filesystem::exists(folder / "save" / "Settings.Set"));
    EXPECT_EQ(EventsOf(ReadLines(events), "settings-written").size(), 1u);

    // F12 was the window's alone.
    EXPECT_EQ(RecordedBytes(recording), (std::vector<uint8_t>{0x1E, 0x9E, 0xE0, 0x48, 0xE0, 0xC8}));
    ExpectReplaysAlike(recording, events, (folder / "data").string());
}

// Standing still without focus or paused, the machine's thread waits for the window: a signal
// (the terminal closed among them) must still end the game, with the settings written as on
// a closed window, and the exit status tells of the signal.
TEST_F(WindowHostTest, SignalEndsAWindowWithoutFocus) {
    VirtualScreen screen(ScreenW, ScreenH);
    if (!screen.Running()) GTEST_SKIP() << "no Xvfb";
    XClient x(screen.Name());
    ASSERT_TRUE(x.Connected()) << screen.Name();
    x.AnnounceWindowManager();
    struct Case {
        int signal;
        bool paused; // F7 first: the machine waits for the window's next key
    };
    for (const Case c : {Case{SIGTERM, false}, Case{SIGINT, true}, Case{SIGHUP, false}, Case{SIGHUP, true}}) {
        const int signal = c.signal;
        SCOPED_TRACE(std::to_string(signal) + (c.paused ? " paused" : ""));
        const std::string events = (folder / ("sig" + std::to_string(signal) + ".jsonl")).string();
        const StartedRun run = StartPibbets(
            {"--data", (folder / "data").string(), "--save-dir", (folder / "save").string(), "--events", events},
            screen.Name());
        const unsigned long window = x.FindWindow("Pibbets", 20'000);
        if (window == 0) kill(run.pid, SIGKILL);
        ASSERT_NE(window, 0u) << FinishPibbets(run).err;
        if (c.paused) x.Tap(window, "F7");
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // well into standing still
        kill(run.pid, signal);
        const ProgramRun done = FinishPibbets(run, 3000);
        EXPECT_EQ(done.exitCode, 128 + signal) << done.err;
        EXPECT_EQ(EventsOf(ReadLines(events), "settings-written").size(), 1u);
        EXPECT_EQ(EventsOf(ReadLines(events), "exit").size(), 1u);
    }
}

// Waits for an event line holding `text`; false after the time is up.
bool AwaitEvent(const std::string& events, const std::string& text, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        for (const std::string& line : ReadLines(events))
            if (line.find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void Hold(XClient& x, unsigned long window, const char* key, int ms) {
    x.Key(window, key, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    x.Key(window, key, false);
}

// The player's key map works in the window: the game, and so the recording, gets its own key.
TEST_F(WindowHostTest, KeyMapHandsTheGameItsOwnKeys) {
    VirtualScreen screen(ScreenW, ScreenH);
    if (!screen.Running()) GTEST_SKIP() << "no Xvfb";
    XClient x(screen.Name());
    ASSERT_TRUE(x.Connected()) << screen.Name();
    x.AnnounceWindowManager();
    std::filesystem::create_directories(folder / "config" / "pibbets");
    const std::string settings = "key action A\nkey pause Tab\n";
    WriteBytes(folder / "config" / "pibbets" / "pibbets.conf", std::vector<uint8_t>(settings.begin(), settings.end()));
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    const std::string recording = (folder / "live.replay").string(), events = (folder / "live.jsonl").string();
    // In a level, where the game reads its own keys.
    const StartedRun run =
        StartPibbets({"--data", PIBBETS_DATA_DIR, "--save-dir", (folder / "save").string(), "--record", recording,
                      "--events", events, "--keep-running", "--level", "1", "--difficulty", "0"},
                     screen.Name());
    unsetenv("XDG_CONFIG_HOME");
    const unsigned long window = x.FindWindow("Pibbets", 20'000);
    if (!window) kill(run.pid, SIGKILL);
    ASSERT_NE(window, 0u) << ErrorsSoFar(run);
    EXPECT_TRUE(AwaitEvent(events, "level-start", 20'000)) << ErrorsSoFar(run);
    x.Tap(window, "a");
    x.Tap(window, "Tab");
    x.Tap(window, "Left");
    x.Close(window);
    const ProgramRun done = FinishPibbets(run);
    EXPECT_EQ(done.exitCode, 0) << done.err;

    EXPECT_EQ(RecordedBytes(recording), (std::vector<uint8_t>{0x1D, 0x9D, 0x19, 0x99, 0xE0, 0x4B, 0xE0, 0xCB}));
    ExpectReplaysAlike(recording, events, PIBBETS_DATA_DIR);
}

// The map moves the game's controls, not the letters the quit question reads: J still says
// yes with `key left J`.
TEST_F(WindowHostTest, KeyMapLeavesTheQuitQuestionItsLetters) {
    VirtualScreen screen(ScreenW, ScreenH);
    if (!screen.Running()) GTEST_SKIP() << "no Xvfb";
    XClient x(screen.Name());
    ASSERT_TRUE(x.Connected()) << screen.Name();
    std::filesystem::create_directories(folder / "config" / "pibbets");
    const std::string settings = "key left J\n";
    WriteBytes(folder / "config" / "pibbets" / "pibbets.conf", std::vector<uint8_t>(settings.begin(), settings.end()));
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    const std::string recording = (folder / "live.replay").string(), events = (folder / "live.jsonl").string();
    const StartedRun run =
        StartPibbets({"--data", PIBBETS_DATA_DIR, "--save-dir", (folder / "save").string(), "--record", recording,
                      "--events", events, "--keep-running", "--level", "1", "--difficulty", "0"},
                     screen.Name());
    unsetenv("XDG_CONFIG_HOME");
    const unsigned long window = x.FindWindow("Pibbets", 20'000);
    if (!window) kill(run.pid, SIGKILL);
    ASSERT_NE(window, 0u) << ErrorsSoFar(run);
    EXPECT_TRUE(AwaitEvent(events, "level-start", 20'000)) << ErrorsSoFar(run);
    Hold(x, window, "j", 300); // the map's left in the level
    Hold(x, window, "Escape", 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Hold(x, window, "Up", 100); // entry 1 up to 7, quit
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Hold(x, window, "Return", 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Hold(x, window, "j", 100);
    const bool quit = AwaitEvent(events, "\"choice\":7", 10'000);
    if (!quit) x.Close(window);
    const ProgramRun done = FinishPibbets(run);
    EXPECT_TRUE(quit) << "J did not answer the quit question";
    EXPECT_EQ(done.exitCode, 0) << done.err;
    const std::vector<uint8_t> keys = RecordedBytes(recording);
    ASSERT_GE(keys.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(keys.begin(), keys.begin() + 4), (std::vector<uint8_t>{0xE0, 0x4B, 0xE0, 0xCB}));
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 0x24), 1); // J itself, once the question reads letters
    ExpectReplaysAlike(recording, events, PIBBETS_DATA_DIR);
}

// The first level given up, rewound to before that, then passed: the run's events and its
// recording tell only of the pass.
TEST_F(WindowHostTest, LevelLostRewoundAndPassed) {
    VirtualScreen screen(ScreenW, ScreenH);
    if (!screen.Running()) GTEST_SKIP() << "no Xvfb";
    XClient x(screen.Name());
    ASSERT_TRUE(x.Connected()) << screen.Name();
    const std::string recording = (folder / "live.replay").string(), events = (folder / "live.jsonl").string();
    const StartedRun run =
        StartPibbets({"--data", PIBBETS_DATA_DIR, "--save-dir", (folder / "save").string(), "--record", recording,
                      "--events", events, "--keep-running", "--level", "1", "--difficulty", "0"},
                     screen.Name());
    const unsigned long window = x.FindWindow("Pibbets", 20'000);
    ASSERT_NE(window, 0u) << ErrorsSoFar(run);
    ASSERT_TRUE(AwaitEvent(events, "level-start", 20'000)) << ErrorsSoFar(run);

    std::this_thread::sleep_for(std::chrono::seconds(3));
    Hold(x, window, "F10", 300); // give up: the game looks at the key once a frame
    EXPECT_TRUE(AwaitEvent(events, "\"passed\":false", 20'000));
    x.Tap(window, "F12");
    Hold(x, window, "F5", 300); // two steps back: still on the level, before it was given up
    x.Tap(window, "F12");
    Hold(x, window, "Right", 12'000);
    EXPECT_TRUE(AwaitEvent(events, "\"passed\":true", 20'000));
    x.Tap(window, "F12");
    const std::vector<std::string> shots = {ScreenshotFile(run, 1), ScreenshotFile(run, 2), ScreenshotFile(run, 3)};
    x.Close(window);
    const ProgramRun done = FinishPibbets(run);
    EXPECT_EQ(done.exitCode, 0) << done.err;
    if (const char* keep = std::getenv("PIBBETS_KEEP_SHOTS"))
        for (const std::string& shot : shots)
            std::filesystem::copy_file(shot, std::filesystem::path(keep) / std::filesystem::path(shot).filename(),
                                       std::filesystem::copy_options::overwrite_existing);

    const std::vector<std::string> ends = EventsOf(ReadLines(events), "level-end");
    ASSERT_GE(ends.size(), 1u);
    EXPECT_NE(ends[0].find("\"level\":1,"), std::string::npos) << ends[0];
    for (const std::string& end : ends) EXPECT_EQ(end.find("\"passed\":false"), std::string::npos) << end;

    ExpectReplaysAlike(recording, events, PIBBETS_DATA_DIR);
}

} // namespace

namespace {

TEST_F(WindowHostTest, WithoutADisplayItSaysSoInOneLine) {
    const ProgramRun run =
        FinishPibbets(StartPibbets({"--data", (folder / "data").string(), "--save-dir", (folder / "save").string()}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("pibbets: cannot open a window: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

} // namespace
