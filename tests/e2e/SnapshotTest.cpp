#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Fixture.h"
#include "e2e/GameData.h"
#include "e2e/Program.h"
#include "platform/Snapshot.h"

namespace {

constexpr int64_t SnapshotEveryNs = NsPerSecond * 5 / 2;

// What the frame boundaries do in the runs below: the first run takes a snapshot every
// 2.5 s and a copy of every state near its end; each later run restores one snapshot at its
// first boundary and compares its states with those copies at the same moment.
struct Boundaries {
    std::vector<MachineSnapshot> taken;
    int64_t nextSnapshotNs = 0;
    int64_t compareAtNs = 0;
    std::vector<StateCheck> atCompare;
    const MachineSnapshot* restore = nullptr;
    bool restored = false;
    std::vector<std::string> differing;
    bool compared = false;
};
Boundaries At;

// The run's own ways out differ from run to run: the events file, the capture's folder.
bool ComparedAfterRestore(const char* name) { return std::string(name) != "Events" && std::string(name) != "Capture"; }

void Observe() {
    const int64_t now = MachineTimeNs();
    if (At.restore && !At.restored) {
        RestoreSnapshot(*At.restore);
        At.restored = true;
        return;
    }
    if (!At.restore && now >= At.nextSnapshotNs) {
        At.taken.push_back(TakeSnapshot());
        At.nextSnapshotNs = now + SnapshotEveryNs;
    }
    if (now < At.compareAtNs || At.compared) return;
    At.compared = true;
    if (!At.restore) {
        for (const ModuleStateEntry& entry : ModuleStates()) At.atCompare.push_back(entry.copy());
        return;
    }
    for (size_t i = 0; i < At.atCompare.size(); ++i)
        if (ComparedAfterRestore(ModuleStates()[i].name) && !At.atCompare[i]())
            At.differing.push_back(ModuleStates()[i].name);
}

class SnapshotTest : public MachineTest {
  protected:
    // A level with music, sound effects and every creature's action.
    const std::filesystem::path solution = std::filesystem::path(PIBBETS_BUILD_DIR) / "solutions" / "Level07.replay";

    RunPlan Plan(const std::string& name, const std::vector<double>& captureAt) {
        Options o;
        o.dataDir = PIBBETS_DATA_DIR;
        o.headless = true;
        o.replayFile = solution.string();
        o.eventsFile = (folder / (name + ".jsonl")).string();
        o.captureFramesDir = (folder / name).string();
        o.captureAt = captureAt;
        o.saveDir = (folder / "replay-saves").string(); // one for every run: the machines' settings alike
        o.saveDirGiven = true;
        PlanResult prepared = PrepareRun(o, false);
        EXPECT_EQ(prepared.error, "");
        return prepared.plan;
    }

    std::vector<std::string> EventsAfter(const std::string& name, int64_t afterNs) {
        std::vector<std::string> kept;
        for (const std::string& line : ReadLines(folder / (name + ".jsonl")))
            if (std::llround(std::stod(line.substr(line.find("\"t\":") + 4)) * 1e6) * NsPerUs > afterNs)
                kept.push_back(line);
        return kept;
    }

    void TearDown() override {
        FrameBoundaryObserver = nullptr;
        At = {};
        MachineTest::TearDown();
    }
};

TEST_F(SnapshotTest, EveryModuleCanBeSavedForASnapshot) {
    for (const ModuleStateEntry& entry : ModuleStates()) EXPECT_NE(entry.save, nullptr) << entry.name;
}

// Restored into a run started afresh, a snapshot goes on as the run it was taken in did: the
// same events, the same pictures and, near the end, every state the same.
TEST_F(SnapshotTest, ARestoredSnapshotGoesOnAsTheRunItWasTakenIn) {
    const std::vector<double> captureAt = {4.1, 9.3, 14.7, 21.2, 27.9};
    RunPlan original = Plan("original", captureAt);
    At.compareAtNs = original.replay->endUs * NsPerUs - NsPerSecond;
    FrameBoundaryObserver = Observe;
    ASSERT_EQ(RunGame(original, nullptr), 0);
    ASSERT_TRUE(At.compared);
    ASSERT_GE(At.taken.size(), 8u);
    const std::vector<Capture> was = ReadCaptures(folder / "original");
    ASSERT_EQ(was.size(), captureAt.size());

    const std::vector<MachineSnapshot> taken = std::move(At.taken);
    for (size_t k = 0; k < taken.size(); ++k) {
        const std::string name = "restored" + std::to_string(k);
        RunPlan plan = Plan(name, captureAt);
        ResetProgramState();
        At.restore = &taken[k];
        At.restored = At.compared = false;
        At.differing.clear();
        ASSERT_EQ(RunGame(plan, nullptr), 0);
        const int64_t fromNs = taken[k].timeNs;
        if (fromNs < At.compareAtNs) { // else its states are compared at another moment
            EXPECT_TRUE(At.compared) << name;
            EXPECT_EQ(At.differing, std::vector<std::string>{}) << name;
        }
        EXPECT_EQ(EventsAfter(name, fromNs), EventsAfter("original", fromNs)) << name;
        const std::vector<Capture> is = ReadCaptures(folder / name);
        for (const Capture& c : was) {
            if (c.timeUs * NsPerUs <= fromNs) continue;
            const auto same =
                std::find_if(is.begin(), is.end(), [&](const Capture& i) { return i.timeUs == c.timeUs; });
            ASSERT_NE(same, is.end()) << name << " " << c.timeUs;
            EXPECT_TRUE(same->rgb == c.rgb) << name << " " << c.timeUs;
        }
    }
}

// The game's files are part of where a run stands: a snapshot taken after a save, restored
// into a run whose folder never saw that save, finds the saved game when it loads.
TEST_F(SnapshotTest, ARunRestoredAfterASaveLoadsWhatWasSaved) {
    WriteGoldenData(folder / "data");
    Options o;
    o.dataDir = (folder / "data").string();
    o.headless = true;
    o.replayFile = (std::filesystem::path(PIBBETS_SOURCE_DIR) / "tests/golden/save-and-load.replay").string();
    // Saves at 8.56 s and loads at 10.06 s; then, in the level again: Esc, the second entry, Enter.
    const std::vector<ReplayKey> loadAgain = {{16'000'000, 0x01}, {16'060'000, 0x81}, {16'500'000, 0x50},
                                              {16'560'000, 0xD0}, {17'000'000, 0x1C}, {17'060'000, 0x9C}};
    std::vector<MachineSnapshot> taken;
    for (const std::string name : {"saved", "restored"}) {
        o.eventsFile = (folder / (name + ".jsonl")).string();
        PlanResult prepared = PrepareRun(o, false);
        ASSERT_EQ(prepared.error, "");
        RunPlan& plan = prepared.plan;
        plan.replay->keys.insert(plan.replay->keys.end(), loadAgain.begin(), loadAgain.end());
        plan.stopAtNs = 20 * NsPerSecond;
        ResetProgramState();
        At = {};
        if (taken.empty()) {
            At.nextSnapshotNs = 11 * NsPerSecond; // in the level after the load, long after the save
            At.compareAtNs = INT64_MAX;
        } else {
            At.restore = &taken.front();
        }
        FrameBoundaryObserver = Observe;
        ASSERT_EQ(RunGame(plan, nullptr), 0);
        if (taken.empty()) taken = std::move(At.taken);
        ASSERT_FALSE(taken.empty());
    }
    EXPECT_GT(taken.front().timeNs, 11 * NsPerSecond);
    const std::vector<std::string> loads = EventsOf(EventsAfter("restored", taken.front().timeNs), "load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_NE(loads[0].find("\"level\":1,\"ok\":true"), std::string::npos) << loads[0];
    EXPECT_EQ(EventsAfter("restored", taken.front().timeNs), EventsAfter("saved", taken.front().timeNs));
}

} // namespace
