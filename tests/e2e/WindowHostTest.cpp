#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <sstream>
#include <thread>

#include "Fixture.h"
#include "e2e/Program.h"
#include "e2e/XDisplay.h"
#include "host/menu/Lettering.h"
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

    // The built-in levels' first at the easiest clock in the window, with these settings,
    // recording into live.replay and live.jsonl.
    StartedRun StartInLevelWithSettings(const std::string& settings, const std::string& display) {
        std::filesystem::create_directories(folder / "config" / "pibbets");
        WriteBytes(folder / "config" / "pibbets" / "pibbets.conf",
                   std::vector<uint8_t>(settings.begin(), settings.end()));
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        const StartedRun run =
            StartPibbets({"--data", PIBBETS_DATA_DIR, "--save-dir", (folder / "save").string(), "--record",
                          (folder / "live.replay").string(), "--events", (folder / "live.jsonl").string(),
                          "--keep-running", "--level", "1", "--difficulty", "0"},
                         display);
        unsetenv("XDG_CONFIG_HOME");
        return run;
    }

    // The window's picture brought back to 320 x 200: the middle of each source pixel.
    static std::vector<uint8_t> ScaledBack(const std::vector<uint8_t>& rgb, int w, int h) {
        std::vector<uint8_t> back;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                // Takes the middle of the area a source pixel covers. At 960 x 720, x = 0 gives
                // 960 / 640 = 1, the middle of columns 0 to 2, and x = 319 gives 958. Rows are 3.6
                // high, so y = 199 gives 399 * 720 / 400 = 718, still inside the picture.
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
            // lineNumber counts from 1. Earlier screenshots stay in the error output, so the
            // caller asks for the one it means.
            if (lines.size() >= lineNumber) return lines[lineNumber - 1];
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // No such line came in about ten seconds.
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

// F7 held pauses once: its repeats do not take the pause off and on again, so the machine
// stands still from the press on, through the hold and after it.
TEST_F(WindowHostTest, F7HeldPausesOnce) {
    VirtualScreen screen(ScreenW, ScreenH);
    if (!screen.Running()) GTEST_SKIP() << "no Xvfb";
    XClient x(screen.Name());
    ASSERT_TRUE(x.Connected()) << screen.Name();
    const std::string events = (folder / "live.jsonl").string();
    const StartedRun run = StartInLevelWithSettings("", screen.Name());
    const unsigned long window = x.FindWindow("Pibbets", 20'000);
    if (!window) kill(run.pid, SIGKILL);
    ASSERT_NE(window, 0u) << ErrorsSoFar(run);
    EXPECT_TRUE(AwaitEvent(events, "level-start", 20'000)) << ErrorsSoFar(run);
    // Held for two seconds: the key comes again and again, as a keyboard repeats it.
    for (int press = 0; press < 20; ++press) {
        x.Key(window, "F7", true);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    x.Key(window, "F7", false);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    x.Close(window);
    const ProgramRun done = FinishPibbets(run);
    EXPECT_EQ(done.exitCode, 0) << done.err;
    const auto timeOf = [](const std::string& line) { return std::stod(line.substr(line.find("\"t\":") + 4)); };
    const std::vector<std::string> lines = ReadLines(events);
    const std::vector<std::string> started = EventsOf(lines, "level-start"), ended = EventsOf(lines, "exit");
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(ended.size(), 1u);
    // Three seconds of the wall clock; the machine ran only until F7 and through the way out.
    EXPECT_LT(timeOf(ended[0]) - timeOf(started[0]), 1.5) << ended[0];
}

// The player's key map works in the window: the game, and so the recording, gets its own key.
TEST_F(WindowHostTest, KeyMapHandsTheGameItsOwnKeys) {
    VirtualScreen screen(ScreenW, ScreenH);
    if (!screen.Running()) GTEST_SKIP() << "no Xvfb";
    XClient x(screen.Name());
    ASSERT_TRUE(x.Connected()) << screen.Name();
    x.AnnounceWindowManager();
    const std::string recording = (folder / "live.replay").string(), events = (folder / "live.jsonl").string();
    // In a level, where the game reads its own keys.
    const StartedRun run = StartInLevelWithSettings("key action A\nkey pause Tab\n", screen.Name());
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
    const std::string recording = (folder / "live.replay").string(), events = (folder / "live.jsonl").string();
    const StartedRun run = StartInLevelWithSettings("key left J\n", screen.Name());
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

namespace {

// The port's menu in the window, with a settings folder of the test's own.
class WindowMenuTest : public WindowHostTest {
  protected:
    void SetUp() override {
        WindowHostTest::SetUp();
        std::filesystem::create_directories(folder / "config");
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        WindowHostTest::TearDown();
    }
    std::filesystem::path SettingsFile() const { return folder / "config" / "pibbets" / "pibbets.conf"; }

    // The machine time the screenshot's name tells.
    // A screenshot as the 320 x 200 screen (F12 writes the 4:3 shape: 5 columns by 6 rows).
    static std::vector<uint8_t> ScreenOf(const std::string& png) {
        int w = 0, h = 0;
        std::vector<uint8_t> rgb, screen;
        if (!ReadPng(png, w, h, rgb) || w % 320 || h % 200) return {};
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                for (int c = 0; c < 3; ++c)
                    screen.push_back(rgb[(static_cast<size_t>(y) * (h / 200) * w + x * (w / 320)) * 3 + c]);
        return screen;
    }
    // F12, again when its picture's line does not come: a key sent to Xvfb on a busy machine is
    // now and then lost on the way.
    static std::string Shoot(XClient& x, unsigned long window, const StartedRun& run) {
        const auto lines = [&] {
            std::istringstream out(ErrorsSoFar(run));
            std::vector<std::string> shots;
            for (std::string line; std::getline(out, line);)
                if (line.rfind("pibbets: screenshot ", 0) == 0) shots.push_back(line.substr(20));
            return shots;
        };
        const size_t before = lines().size();
        for (int attempt = 0; attempt < 3; ++attempt) {
            x.Tap(window, "F12");
            for (int waited = 0; waited < 2000; waited += 20) {
                if (const std::vector<std::string> now = lines(); now.size() > before) return now[before];
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return {};
    }
    static void KeepShot(const std::string& shot, const std::string& as) {
        const std::vector<uint8_t> screen = ScreenOf(shot);
        const char* keep = std::getenv("PIBBETS_KEEP_SHOTS");
        EXPECT_FALSE(screen.empty()) << shot;
        if (keep && !screen.empty()) WritePng((std::filesystem::path(keep) / as).string(), 320, 200, screen);
    }
};

// F1 over each kind of screen holds the machine: two shots a second apart show one moment,
// and the game gets none of the menu's keys.
TEST_F(WindowMenuTest, MenuHoldsTheMachineOverAnyScreen) {
    VirtualScreen screen(ScreenW, ScreenH);
    if (!screen.Running()) GTEST_SKIP() << "no Xvfb";
    XClient x(screen.Name());
    ASSERT_TRUE(x.Connected()) << screen.Name();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* waitFor; // an event before F1
        int afterMs;
        bool paused; // F7 first
    };
    const std::vector<Case> cases = {
        {"intro-nl", {"--language", "nl"}, "\"start\"", 1500, false},
        {"intro-en", {"--language", "en"}, "\"start\"", 1500, false},
        {"main-menu-en", {"--skip-intro", "--language", "en"}, "\"start\"", 4000, false},
        {"level-en", {"--level", "3", "--difficulty", "1", "--language", "en"}, "level-start", 500, false},
        {"paused-level-nl", {"--level", "3", "--difficulty", "1", "--language", "nl"}, "level-start", 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string recording = (folder / (std::string(c.name) + ".replay")).string();
        const std::string events = (folder / (std::string(c.name) + ".jsonl")).string();
        std::vector<std::string> args = Args(recording, events);
        args.insert(args.end(), {"--keep-running", "--data", PIBBETS_DATA_DIR});
        args.insert(args.end(), c.args.begin(), c.args.end());
        const StartedRun run = StartPibbets(args, screen.Name());
        const unsigned long window = x.FindWindow("Pibbets", 20'000);
        if (!window) kill(run.pid, SIGKILL);
        ASSERT_NE(window, 0u) << ErrorsSoFar(run);
        ASSERT_TRUE(AwaitEvent(events, c.waitFor, 20'000)) << ErrorsSoFar(run);
        std::this_thread::sleep_for(std::chrono::milliseconds(c.afterMs));
        if (c.paused) x.Tap(window, "F7");
        x.Tap(window, "F1");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::string open = Shoot(x, window, run);
        const size_t eventsOpen = ReadLines(events).size();
        std::this_thread::sleep_for(std::chrono::milliseconds(1200)); // a level's clock counts the seconds
        EXPECT_EQ(ScreenOf(open), ScreenOf(Shoot(x, window, run)));
        EXPECT_EQ(ReadLines(events).size(), eventsOpen);
        x.Tap(window, "Down");
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // keys a hand apart
        KeepShot(Shoot(x, window, run), std::string("menu-") + c.name + ".png");
        x.Tap(window, "Escape"); // back to the game
        if (c.paused) x.Tap(window, "F7");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string playing = Shoot(x, window, run);
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        if (std::string(c.waitFor) == "level-start") { EXPECT_NE(ScreenOf(playing), ScreenOf(Shoot(x, window, run))); }
        x.Close(window);
        const ProgramRun done = FinishPibbets(run);
        EXPECT_EQ(done.exitCode, 0) << done.err;
        std::vector<uint8_t> bytes = RecordedBytes(recording);
        std::erase_if(bytes, [](uint8_t b) { return b == 0x58 || b == 0xD8; }); // F12, the window's
        EXPECT_EQ(bytes, std::vector<uint8_t>{}) << "the menu's keys reached the game";
    }
}

// A window run of the test's own; Finish closes it.
struct MenuRun {
    XClient& x;
    StartedRun run;
    unsigned long window = 0;
    void Taps(std::initializer_list<const char*> keys, int times = 1) {
        for (int i = 0; i < times; ++i)
            for (const char* key : keys) {
                x.Tap(window, key);
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
    }
    ProgramRun Finish() {
        x.Close(window);
        return FinishPibbets(run);
    }
};

MenuRun StartMenuRun(XClient& x, const std::string& display, const std::vector<std::string>& args) {
    MenuRun r{x, StartPibbets(args, display)};
    r.window = x.FindWindow("Pibbets", 20'000);
    if (!r.window) kill(r.run.pid, SIGKILL);
    return r;
}

TEST_F(WindowMenuTest, LevelChosenFromTheListStartsAtItsDifficulty) {
    VirtualScreen screen(ScreenW, ScreenH);
    if (!screen.Running()) GTEST_SKIP() << "no Xvfb";
    XClient x(screen.Name());
    ASSERT_TRUE(x.Connected());
    const std::string events = (folder / "live.jsonl").string();
    MenuRun r = StartMenuRun(x, screen.Name(),
                             {"--data", PIBBETS_DATA_DIR, "--save-dir", (folder / "save").string(), "--events", events,
                              "--keep-running", "--language", "en"});
    ASSERT_NE(r.window, 0u) << ErrorsSoFar(r.run);
    ASSERT_TRUE(AwaitEvent(events, "\"start\"", 20'000));
    r.Taps({"F1", "Down", "Return"});
    r.Taps({"Down"}, 11);
    r.Taps({"Right", "Right"});
    KeepShot(Shoot(x, r.window, r.run), "menu-levels-en.png");
    r.Taps({"Return"});
    EXPECT_TRUE(AwaitEvent(events, "\"level-start\",\"level\":12,\"difficulty\":2", 20'000)) << ErrorsSoFar(r.run);
    const ProgramRun done = r.Finish();
    EXPECT_EQ(done.exitCode, 0) << done.err;
}

// Two solutions played in the window, each in a run of its own: the second run finds the
// first one's record and adds to it.
TEST_F(WindowMenuTest, ProgressOfPassedLevelsSurvivesARestart) {
    VirtualScreen screen(ScreenW, ScreenH);
    if (!screen.Running()) GTEST_SKIP() << "no Xvfb";
    XClient x(screen.Name());
    ASSERT_TRUE(x.Connected());
    const std::string save = (folder / "save").string();
    for (const char* level : {"01", "02"}) {
        SCOPED_TRACE(level);
        const std::string events = (folder / (std::string(level) + ".jsonl")).string();
        MenuRun r = StartMenuRun(x, screen.Name(),
                                 {"--data", PIBBETS_DATA_DIR, "--save-dir", save, "--events", events, "--keep-running",
                                  "--replay", std::string(PIBBETS_BUILD_DIR) + "/solutions/Level" + level + ".replay"});
        ASSERT_NE(r.window, 0u) << ErrorsSoFar(r.run);
        EXPECT_TRUE(AwaitEvent(events, "\"passed\":true", 30'000)) << ErrorsSoFar(r.run);
        r.Finish();
    }
    std::vector<std::string> records;
    for (const auto& entry : std::filesystem::directory_iterator(save))
        if (entry.path().filename().string().rfind("progress-", 0) == 0) records = ReadLines(entry.path());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].rfind("1 2 passed ", 0), 0u) << records[1];
    EXPECT_EQ(records[2].rfind("2 2 passed ", 0), 0u) << records[2];

    MenuRun r = StartMenuRun(x, screen.Name(), {"--data", PIBBETS_DATA_DIR, "--save-dir", save, "--keep-running"});
    ASSERT_NE(r.window, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    r.Taps({"F1", "Down", "Return", "Right", "Right"});
    KeepShot(Shoot(x, r.window, r.run), "menu-levels-nl.png");
    r.Finish();
}

TEST_F(WindowMenuTest, KeyRemappedInTheMenuMovesTheGamesKeyAndIsWrittenDown) {
    VirtualScreen screen(ScreenW, ScreenH);
    if (!screen.Running()) GTEST_SKIP() << "no Xvfb";
    XClient x(screen.Name());
    ASSERT_TRUE(x.Connected());
    const std::string recording = (folder / "live.replay").string(), events = (folder / "live.jsonl").string();
    // In a level, where the game reads its own keys.
    MenuRun r = StartMenuRun(x, screen.Name(),
                             {"--data", PIBBETS_DATA_DIR, "--save-dir", (folder / "save").string(), "--record",
                              recording, "--events", events, "--keep-running", "--level", "1", "--difficulty", "0"});
    ASSERT_NE(r.window, 0u) << ErrorsSoFar(r.run);
    ASSERT_TRUE(AwaitEvent(events, "level-start", 20'000)) << ErrorsSoFar(r.run);
    r.Taps({"F1", "Down", "Down", "Down", "Down", "Return"}); // restart is there too: keys and buttons
    r.Taps({"Down"}, 5);                                      // action
    r.Taps({"Return", "space"});                              // next's key: refused
    r.Taps({"a", "Escape", "Escape", "a"});
    const ProgramRun done = r.Finish();
    EXPECT_EQ(done.exitCode, 0) << done.err;
    std::vector<uint8_t> bytes = RecordedBytes(recording);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x1D, 0x9D}));
    const std::vector<std::string> settings = ReadLines(SettingsFile());
    EXPECT_NE(std::find(settings.begin(), settings.end(), "key action a"), settings.end());
}

// The live output's loudness over a stretch of a raw 16-bit mono file at 48 kHz.
double Loudness(const std::vector<uint8_t>& raw, double fromS, double toS) {
    const size_t from = static_cast<size_t>(fromS * 48000) * 2,
                 to = std::min(raw.size(), static_cast<size_t>(toS * 48000) * 2);
    double sum = 0;
    size_t n = 0;
    for (size_t i = from; i + 1 < to; i += 2, ++n) {
        const auto v = static_cast<int16_t>(raw[i] | raw[i + 1] << 8);
        sum += static_cast<double>(v) * v;
    }
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
}

// The music turned down to nothing in the menu, heard at each step: the device's output
// (SDL's file-writing driver stands in for a sound card) is silent after, and the settings
// file says so.
TEST_F(WindowMenuTest, MusicVolumeChangedInTheMenuIsHeardAndWrittenDown) {
    VirtualScreen screen(ScreenW, ScreenH);
    if (!screen.Running()) GTEST_SKIP() << "no Xvfb";
    XClient x(screen.Name());
    ASSERT_TRUE(x.Connected());
    const std::string raw = (folder / "device.raw").string(), events = (folder / "live.jsonl").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    MenuRun r = StartMenuRun(x, screen.Name(),
                             {"--data", PIBBETS_DATA_DIR, "--save-dir", (folder / "save").string(), "--events", events,
                              "--keep-running", "--level", "1", "--effects-volume", "0", "--language", "nl"});
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_NE(r.window, 0u) << ErrorsSoFar(r.run);
    ASSERT_TRUE(AwaitEvent(events, "level-start", 20'000));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    r.Taps({"F1", "Down", "Down", "Down", "Return", "Down", "Down"}); // options, music
    const size_t heldAt = std::filesystem::file_size(raw);
    r.Taps({"Left"}, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const size_t previewedTo = std::filesystem::file_size(raw);
    KeepShot(Shoot(x, r.window, r.run), "menu-options-nl.png");
    r.Taps({"Escape", "Escape"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const ProgramRun done = r.Finish();
    EXPECT_EQ(done.exitCode, 0) << done.err;

    const std::vector<uint8_t> out = ReadBytes(raw);
    const double end = static_cast<double>(out.size()) / 96000;
    const double before = Loudness(out, 0.5, 2.5), previewed = Loudness(out, heldAt / 96000.0, previewedTo / 96000.0);
    EXPECT_GT(before, 100) << "no music to turn down";
    EXPECT_GT(previewed, 0) << "the changes were not heard";
    EXPECT_LT(Loudness(out, end - 1.0, end), before / 50);
    const std::vector<std::string> settings = ReadLines(SettingsFile());
    EXPECT_NE(std::find(settings.begin(), settings.end(), "music-volume 0"), settings.end());
    EXPECT_NE(std::find(settings.begin(), settings.end(), "effects-volume 100"), settings.end())
        << "the command line's level is for its run only";
}

// The run so far saved from the menu, then watched: the replay starts where the run did and
// plays its keys again, in a run of its own.
TEST_F(WindowMenuTest, RunSavedAsAReplayIsWatchedFromTheMenu) {
    VirtualScreen screen(ScreenW, ScreenH);
    if (!screen.Running()) GTEST_SKIP() << "no Xvfb";
    XClient x(screen.Name());
    ASSERT_TRUE(x.Connected());
    const std::string events = (folder / "live.jsonl").string();
    MenuRun r = StartMenuRun(x, screen.Name(),
                             {"--data", PIBBETS_DATA_DIR, "--save-dir", (folder / "save").string(), "--events", events,
                              "--keep-running", "--level", "2", "--difficulty", "1"});
    ASSERT_NE(r.window, 0u) << ErrorsSoFar(r.run);
    ASSERT_TRUE(AwaitEvent(events, "level-start", 20'000));
    r.Taps({"Left"});
    r.Taps({"F1"});
    r.Taps({"Down"}, 5);
    r.Taps({"Return"}); // save
    std::vector<std::filesystem::path> saved;
    for (int waited = 0; waited < 5000 && saved.empty(); waited += 50) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder / "save" / "replays", ec))
            saved.push_back(e.path());
    }
    ASSERT_EQ(saved.size(), 1u);
    const ReplayParse replay = ParseReplay([&] {
        const std::vector<uint8_t> b = ReadBytes(saved[0]);
        return std::string(b.begin(), b.end());
    }());
    EXPECT_EQ(replay.error, "");
    EXPECT_EQ(replay.replay.level, 2);
    EXPECT_EQ(replay.replay.difficulty, 1);
    EXPECT_EQ(replay.replay.keys.size(), 4u); // Left's two bytes each way
    r.Taps({"Down", "Return"});               // watch: it ends where the saved run was, as a replay does
    const ProgramRun done = FinishPibbets(r.run, 20'000);
    EXPECT_EQ(done.exitCode, 0) << done.err;
    const std::vector<std::string> lines = ReadLines(events);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(EventsOf(lines, "start").size(), 1u);
    const std::vector<std::string> starts = EventsOf(lines, "level-start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NE(starts[0].find("\"level\":2,\"difficulty\":1"), std::string::npos) << starts[0];
    EXPECT_GE(std::stod(lines.back().substr(5)), replay.replay.endUs / 1e6) << lines.back();
}

// Without a settings file the window speaks the desktop's language and names F1 in a corner;
// with one (even empty) it keeps the game's own language and says nothing.
TEST_F(WindowMenuTest, FirstStartFollowsTheLocaleAndNamesTheMenuKey) {
    VirtualScreen screen(ScreenW, ScreenH);
    if (!screen.Running()) GTEST_SKIP() << "no Xvfb";
    XClient x(screen.Name());
    ASSERT_TRUE(x.Connected());
    const auto shot = [&](const char* lang) {
        setenv("LANG", lang, 1);
        MenuRun r = StartMenuRun(
            x, screen.Name(),
            {"--data", PIBBETS_DATA_DIR, "--save-dir", (folder / "save").string(), "--keep-running", "--skip-intro"});
        unsetenv("LANG");
        EXPECT_NE(r.window, 0u);
        std::this_thread::sleep_for(std::chrono::milliseconds(2500)); // the main menu, standing
        const std::string png = Shoot(x, r.window, r.run);
        r.Finish();
        const std::vector<uint8_t> rgb = ScreenOf(png);
        EXPECT_FALSE(rgb.empty()) << png;
        std::filesystem::remove(png);
        return rgb;
    };
    const auto hinted = [](const std::vector<uint8_t>& rgb) {
        const size_t at = (195u * 320 + 3) * 3; // inside the hint's box
        return rgb.size() == 320u * 200 * 3 &&
               (Rgb{rgb[at]} << 16 | Rgb{rgb[at + 1]} << 8 | rgb[at + 2]) == MenuColour("haze", 0);
    };
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    const std::vector<uint8_t> english = shot("en_GB.UTF-8"), dutch = shot("nl_NL.UTF-8");
    EXPECT_TRUE(hinted(english));
    EXPECT_TRUE(hinted(dutch));
    EXPECT_NE(english, dutch);
    std::filesystem::create_directories(SettingsFile().parent_path());
    WriteBytes(SettingsFile(), {});
    const std::vector<uint8_t> settled = shot("en_GB.UTF-8");
    EXPECT_FALSE(hinted(settled));
    size_t differ = 0;
    for (size_t i = 0; i < settled.size() && i < dutch.size(); ++i) differ += settled[i] != dutch[i];
    EXPECT_GT(differ, 0u); // the hint
    EXPECT_LT(differ, 3u * 60 * 14) << "more than the hint differs from the Dutch first start";
}

} // namespace
