#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "Fixture.h"
#include "e2e/GameData.h"
#include "e2e/Program.h"
#include "host/PacedHost.h"
#include "launcher/ReplayRun.h"
#include "platform/KeyboardController.h"

namespace {

constexpr int64_t Ms = 1'000'000;

size_t Count(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

// The window's part in these runs, played by the wall clock the machine's side looks at:
// each look moves it a millisecond, and holds the rewind key for one step at each of the
// machine times given (in the run as it then is).
struct ScriptedWindow {
    HostLink* link = nullptr;
    std::vector<int64_t> rewindAtNs;
    size_t next = 0;
    int64_t wallNs = 0;
    int closeAfterSteps = -1; // the window closed with the rewind key still held
};
ScriptedWindow Window;

int64_t ScriptedClock() {
    HostLink& link = *Window.link;
    if (Window.closeAfterSteps >= 0 && static_cast<int>(Window.next) >= Window.closeAfterSteps && link.rewinding) {
        link.closed = true;
        link.Changed();
        return Window.wallNs += Ms / 10;
    }
    if (link.rewinding && MachineTimeNs() < Window.rewindAtNs[Window.next]) {
        link.rewinding = false; // one step back taken: let go
        ++Window.next;
        link.Changed();
    } else if (!link.rewinding && Window.next < Window.rewindAtNs.size() &&
               MachineTimeNs() >= Window.rewindAtNs[Window.next]) {
        link.rewinding = true;
        link.Changed();
    }
    return Window.wallNs += Ms / 10;
}

class RewindTest : public MachineTest {
  protected:
    HostLink link;
    PacedHost host{link, ScriptedClock};
    const std::filesystem::path solution = std::filesystem::path(PIBBETS_BUILD_DIR) / "solutions" / "Level07.replay";

    void SetUp() override {
        MachineTest::SetUp();
        Window = ScriptedWindow{&link};
    }

    RunPlan Plan(const std::string& name, std::vector<double> captureAt = {}, std::filesystem::path replay = {}) {
        Options o;
        o.dataDir = PIBBETS_DATA_DIR;
        o.headless = true;
        o.replayFile = (replay.empty() ? solution : replay).string();
        o.eventsFile = (folder / (name + ".jsonl")).string();
        o.recordFile = (folder / (name + ".replay")).string();
        o.captureFramesDir = (folder / name).string();
        o.captureAt = std::move(captureAt);
        PlanResult prepared = PrepareRun(o, false);
        EXPECT_EQ(prepared.error, "");
        return prepared.plan;
    }

    // The events from machine second `from` on, up to `until`.
    std::vector<std::string> EventsFrom(const std::string& name, double from, double until = 1e9) {
        std::vector<std::string> kept;
        for (const std::string& line : ReadLines(folder / (name + ".jsonl"))) {
            const double t = std::stod(line.substr(line.find("\"t\":") + 4));
            if (t >= from && t < until) kept.push_back(line);
        }
        return kept;
    }
};

// Rewinding rebuilds the run from power-on: from the moment it stops at, the same keys give
// the very frames and events of the run it replaced.
TEST_F(RewindTest, RebuiltRunMatchesTheOriginalFromTheMomentItStopsAt) {
    RunPlan original = Plan("original", {});
    const int64_t endNs = original.replay->endUs * NsPerUs;
    const int64_t atNs = std::max<int64_t>(0, endNs - 10 * NsPerSecond) / NsPerUs * NsPerUs;
    const double at = static_cast<double>(atNs) / NsPerSecond;
    original = Plan("original", {at, at + 1, at + 3});
    original.keepStart = true;
    ASSERT_EQ(RunGame(original, nullptr), 0);

    // The live run's own keys up to the rewind, then the same keys as it had after.
    std::vector<ReplayKey> before, after;
    for (const ReplayKey& k : original.replay->keys) (k.timeUs * NsPerUs <= atNs ? before : after).push_back(k);
    RunPlan live = original;
    live.replay.reset();
    live.settings.saveDir = folder / "player";
    std::filesystem::create_directories(live.settings.saveDir);
    PlanResult rebuilt = RebuildPlan(live, before, atNs);
    ASSERT_EQ(rebuilt.error, "");
    RunPlan& plan = rebuilt.plan;
    EXPECT_TRUE(plan.playsOnAfterReplay);
    plan.replay->keys.insert(plan.replay->keys.end(), after.begin(), after.end());
    plan.options.eventsFile = (folder / "rebuilt.jsonl").string();
    plan.options.captureFramesDir = (folder / "rebuilt").string();
    plan.stopAtNs = original.stopAtNs;
    host.RebuildUntil(atNs, plan.replay->keys);
    ASSERT_EQ(RunGame(plan, &host), 0);

    EXPECT_EQ(EventsFrom("rebuilt", at), EventsFrom("original", at));
    const std::vector<Capture> was = ReadCaptures(folder / "original"), is = ReadCaptures(folder / "rebuilt");
    ASSERT_EQ(was.size(), 3u);
    ASSERT_EQ(is.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(was[i].rgb == is[i].rgb) << i;
    EXPECT_GE(link.screenTimeNs, atNs); // nothing of the rebuilding was shown
    // What the game wrote after the rewind reached the player's folder.
    EXPECT_TRUE(std::filesystem::exists(folder / "player" / "Settings.Set"));
    const std::filesystem::path rebuiltIn = plan.temporarySaveDir->path;
    plan.temporarySaveDir.reset();
    EXPECT_FALSE(std::filesystem::exists(rebuiltIn));
}

// A save into a folder that refuses it shows nothing, plays nothing and says nothing, after a
// rewind as without one; and a rebuild meets the failures of the run it replays.
TEST_F(RewindTest, WritesTheFolderRefusesFailInTheRebuiltRunAsInTheRunItself) {
    const std::filesystem::path saves = std::filesystem::path(PIBBETS_SOURCE_DIR) / "tests/golden/save-and-load.replay";
    const std::filesystem::path refusing = folder / "refusing"; // a file where the folder should be
    WriteBytes(refusing, {0});
    RunPlan refused = Plan("refused", {}, saves), fine = Plan("fine", {}, saves);
    refused.settings.saveDir = refusing;
    for (RunPlan* p : {&refused, &fine}) {
        p->keepStart = true;
        ASSERT_EQ(RunGame(*p, nullptr), 0);
    }
    const std::vector<std::string> failed = EventsFrom("refused", 0);
    ASSERT_EQ(EventsOf(failed, "save").size(), 1u);
    EXPECT_NE(EventsOf(failed, "save")[0].find("\"ok\":false"), std::string::npos);
    for (const std::string& e : EventsOf(failed, "sample")) EXPECT_EQ(e.find("Yahoo"), std::string::npos);

    struct Case {
        RunPlan* ran;
        double at; // the save comes at 8.56 s
    };
    for (const Case& c : {Case{&fine, 7.0}, Case{&refused, 9.5}}) {
        SCOPED_TRACE(c.at);
        const auto atNs = static_cast<int64_t>(c.at * NsPerSecond);
        std::vector<ReplayKey> before, after;
        for (const ReplayKey& k : c.ran->replay->keys) (k.timeUs * NsPerUs <= atNs ? before : after).push_back(k);
        RunPlan live = *c.ran;
        live.replay.reset();
        live.settings.saveDir = refusing;
        PlanResult rebuilt = RebuildPlan(live, before, atNs);
        ASSERT_EQ(rebuilt.error, "");
        RunPlan& plan = rebuilt.plan;
        plan.replay->keys.insert(plan.replay->keys.end(), after.begin(), after.end());
        const std::string name = "rebuilt" + std::to_string(atNs);
        plan.options.eventsFile = (folder / (name + ".jsonl")).string();
        plan.options.recordFile.clear();
        plan.stopAtNs = c.ran->stopAtNs;
        host.RebuildUntil(atNs, plan.replay->keys);
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunGame(plan, &host), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(EventsFrom(name, c.at), EventsFrom("refused", c.at));
    }
}

// A live run rewound three times, recorded: its recording replays to the events it ended with.
TEST_F(RewindTest, RecordingOfARunRewoundThreeTimesReplaysToItsEvents) {
    RunPlan plan = Plan("live");
    const int64_t endNs = plan.replay->endUs * NsPerUs;
    plan.playsOnAfterReplay = true; // the solution's keys stand in for the player's
    plan.keepStart = true;
    plan.mirrorSaveDir = folder / "player";
    std::filesystem::create_directories(plan.mirrorSaveDir);
    Window.rewindAtNs = {endNs / 4, endNs / 2, endNs * 3 / 4};
    host.RebuildUntil(0, plan.replay->keys);
    ASSERT_EQ(RunWithRewinds(plan, host, RunGame), 0);
    EXPECT_EQ(Window.next, 3u);
    EXPECT_GE(host.Snapshots().size(), 3u); // the rebuilds started from them

    const ProgramRun replayed =
        RunPibbets({"--headless", "--data", PIBBETS_DATA_DIR, "--replay", (folder / "live.replay").string(), "--events",
                    (folder / "replayed.jsonl").string()});
    EXPECT_EQ(replayed.exitCode, 0) << replayed.err;
    // A replay plays on a little past the end its recording names; up to there, all alike.
    const double end = static_cast<double>(endNs) / NsPerSecond;
    const std::vector<std::string> live = EventsFrom("live", 0, end), replayedEvents = EventsFrom("replayed", 0, end);
    EXPECT_EQ(replayedEvents, live);
    EXPECT_GE(live.size(), 2u);
}

// The outputs a run writes as it goes, to a file and to a pipe, through three rewinds: a file
// ends as the headless replay's does; a pipe gets one stream that goes on from each moment
// rewound to (its times going back there), never the start again, and one WAV header.
TEST_F(RewindTest, OutputsGoOnFromTheMomentRewoundTo) {
    for (const bool piped : {false, true}) {
        SCOPED_TRACE(piped ? "pipes" : "files");
        const std::string name = piped ? "piped" : "filed";
        RunPlan plan = Plan(name);
        const int64_t endNs = plan.replay->endUs * NsPerUs;
        const std::filesystem::path events = plan.options.eventsFile, wav = folder / (name + ".wav");
        plan.options.captureAudioFile = wav.string();
        std::vector<uint8_t> eventBytes, wavBytes;
        std::vector<std::thread> readers;
        if (piped) {
            std::filesystem::remove(events);
            ASSERT_EQ(mkfifo(events.c_str(), 0600), 0);
            ASSERT_EQ(mkfifo(wav.c_str(), 0600), 0);
            for (auto [path, bytes] : {std::pair{events, &eventBytes}, std::pair{wav, &wavBytes}})
                readers.emplace_back([path, bytes] { *bytes = ReadBytes(path); });
        }
        plan.playsOnAfterReplay = true; // the solution's keys stand in for the player's
        plan.keepStart = true;
        plan.mirrorSaveDir = folder / "player";
        std::filesystem::create_directories(plan.mirrorSaveDir);
        HostLink runLink;
        PacedHost runHost{runLink, ScriptedClock};
        Window = ScriptedWindow{&runLink, {endNs / 4, endNs / 2, endNs * 3 / 4}};
        runHost.RebuildUntil(0, plan.replay->keys);
        testing::internal::CaptureStdout();
        ASSERT_EQ(RunWithRewinds(plan, runHost, RunGame), 0);
        const std::string console = testing::internal::GetCapturedStdout();
        for (std::thread& reader : readers) reader.join();
        if (!piped) eventBytes = ReadBytes(events), wavBytes = ReadBytes(wav);
        EXPECT_EQ(Window.next, 3u);

        const ProgramRun replayed = RunPibbets(
            {"--headless", "--data", PIBBETS_DATA_DIR, "--replay", (folder / (name + ".replay")).string(), "--events",
             (folder / "replayed.jsonl").string(), "--capture-audio", (folder / "replayed.wav").string(), "--run-for",
             std::to_string(static_cast<double>(plan.stopAtNs) / NsPerSecond)});
        ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
        const std::vector<uint8_t> replayedWav = ReadBytes(folder / "replayed.wav");
        const std::string text(eventBytes.begin(), eventBytes.end());
        EXPECT_EQ(std::count(console.begin(), console.end(), '\n'),
                  std::count(replayed.out.begin(), replayed.out.end(), '\n'))
            << "the start-up text again at a rebuild:\n"
            << console;
        EXPECT_EQ(Count(text, "\"event\":\"start\""), 1u);
        EXPECT_EQ(Count(std::string(wavBytes.begin(), wavBytes.end()), "RIFF"), 1u);
        if (!piped) {
            const std::vector<uint8_t> replayedEvents = ReadBytes(folder / "replayed.jsonl");
            EXPECT_EQ(text, std::string(replayedEvents.begin(), replayedEvents.end()));
            EXPECT_TRUE(wavBytes == replayedWav) << wavBytes.size() << " and " << replayedWav.size() << " bytes";
            continue;
        }
        int backwards = 0;
        double last = -1;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            const double t = std::stod(line.substr(line.find("\"t\":") + 4));
            backwards += t < last;
            last = t;
        }
        EXPECT_LE(backwards, 3) << "times go back only where a rewind took them";
        // Past the last rewind, the pipe's sound is the replay's.
        const size_t tail = (replayedWav.size() - 44) / 8 * 2;
        ASSERT_GT(wavBytes.size(), tail);
        EXPECT_TRUE(std::equal(wavBytes.end() - static_cast<long>(tail), wavBytes.end(),
                               replayedWav.end() - static_cast<long>(tail)));
    }
}

// The window closed while the rewind key is held, at once or after steps back: the game ends
// as on any close, and its settings reach the player's folder.
TEST_F(RewindTest, ClosedWhileRewindingStillWritesTheSettings) {
    for (const int steps : {0, 1, 2}) {
        SCOPED_TRACE(steps);
        RunPlan plan = Plan("closed" + std::to_string(steps));
        const int64_t endNs = plan.replay->endUs * NsPerUs;
        plan.playsOnAfterReplay = true;
        plan.keepStart = true;
        plan.mirrorSaveDir = folder / ("player" + std::to_string(steps));
        std::filesystem::create_directories(plan.mirrorSaveDir);
        HostLink runLink;
        PacedHost runHost{runLink, ScriptedClock};
        Window = ScriptedWindow{&runLink, {endNs / 2, endNs / 2 - NsPerSecond / 2, endNs / 2 - NsPerSecond}};
        Window.closeAfterSteps = steps;
        runHost.RebuildUntil(0, plan.replay->keys);
        ASSERT_EQ(RunWithRewinds(plan, runHost, RunGame), 0);
        EXPECT_TRUE(std::filesystem::exists(plan.mirrorSaveDir / "Settings.Set"));
        EXPECT_EQ(EventsOf(ReadLines(plan.options.eventsFile), "settings-written").size(), 1u);
    }
}

// Fast-forward keeps every event at its machine time.
TEST_F(RewindTest, FastForwardKeepsTheEvents) {
    RunPlan normal = Plan("normal");
    ASSERT_EQ(RunGame(normal, &host), 0);

    HostLink fastLink;
    fastLink.fastForward = true;
    Window = ScriptedWindow{&fastLink};
    PacedHost fastHost(fastLink, ScriptedClock);
    RunPlan fast = Plan("fast");
    ASSERT_EQ(RunGame(fast, &fastHost), 0);

    EXPECT_EQ(ReadLines(folder / "fast.jsonl"), ReadLines(folder / "normal.jsonl"));
}

TEST_F(RewindTest, FrameStepWhilePausedAdvancesOneRetrace) {
    link.paused = true;
    link.steps = 1;
    link.Changed();
    const int64_t nowNs = RetraceStartNs(100) + 5 * Ms;
    EXPECT_EQ(host.Pace(nowNs, 10 * NsPerSecond), RetraceStartNs(101));
    EXPECT_EQ(link.steps, 0);
    link.steps = 1; // the next step starts where that one ended
    EXPECT_EQ(host.Pace(RetraceStartNs(101), 10 * NsPerSecond), RetraceStartNs(102));
}

// Rewinding from a picture that has stood still (a lost level waiting for a key) goes at once
// to a second before it last changed, not a second back into the wait.
TEST_F(RewindTest, StepBackPassesOverAStillPicture) {
    PacedHost host(link, [] {
        static int64_t wallNs = 0;
        return wallNs += 100 * Ms;
    });
    std::vector<uint8_t> screen(ScreenBytes, 1), dac(link.dac.size(), 0);
    const auto presentAt = [&](int64_t ns) {
        Machine.nowNs = ns;
        host.Present(screen.data(), dac.data());
    };
    presentAt(5 * NsPerSecond);
    screen[0] = 2;
    presentAt(7 * NsPerSecond);
    presentAt(8 * NsPerSecond); // shown again unchanged
    link.rewinding = true;
    link.Changed();
    EXPECT_THROW(host.Pace(30 * NsPerSecond, 31 * NsPerSecond), AbandonRun);
    EXPECT_EQ(host.RewindTargetNs(), 6 * NsPerSecond);

    // Once rebuilt, the steps go back from where the run then is.
    host.RebuildUntil(6 * NsPerSecond, {});
    EXPECT_THROW(host.Pace(6 * NsPerSecond, 7 * NsPerSecond), AbandonRun);
    EXPECT_EQ(host.RewindTargetNs(), 5 * NsPerSecond);
}

TEST(ReleasesOfTest, LetsGoOfEveryKeyStillDown) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> releases;
    };
    for (const Case& c : {
             Case{{}, {}}, Case{{0x4D}, {0xCD}},                  // Right held
             Case{{0x4D, 0xCD}, {}},                              // pressed and let go
             Case{{0xE0, 0x4D, 0x1D}, {0x1D | 0x80, 0xE0, 0xCD}}, // Ctrl, and the grey Right
             Case{{0xE0, 0x4D, 0x4D}, {0xCD, 0xE0, 0xCD}},        // the grey and the keypad Right apart
         }) {
        std::vector<ReplayKey> keys;
        for (const uint8_t b : c.bytes) keys.push_back({0, b});
        EXPECT_EQ(ReleasesOf(keys), c.releases);
    }
}

} // namespace
