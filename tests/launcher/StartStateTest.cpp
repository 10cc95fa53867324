/*
 * Checks that resetting the machine and the program state really returns every listed module state
 * to its starting value. One test scans the sources for state variables and demands that each is
 * in the list. The other takes a copy of all states after a reset, plays a full level, resets
 * again and compares. The second test can judge only what is listed, so it leans on the first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "Fixture.h"
#include "launcher/Launch.h"
#include "platform/StartState.h"

namespace {

namespace fs = std::filesystem;

using StartStateTest = MachineTest;

std::set<std::string> RegisteredNames() {
    std::set<std::string> names;
    for (const ModuleStateEntry& entry : ModuleStates()) names.insert(entry.name);
    return names;
}

std::vector<std::string> Differing(const std::vector<StateCheck>& checks) {
    std::vector<std::string> names;
    // Check i belongs to entry i, so the checks must have been made by walking ModuleStates in its
    // own order. A check returns true while the state still equals its copy.
    for (size_t i = 0; i < checks.size(); ++i)
        if (!checks[i]()) names.push_back(ModuleStates()[i].name);
    return names;
}

// A module whose state is not in the list would keep what one run left to the next.
TEST(StartStateSources, EveryModuleStateIsInTheList) {
    // Matches a declaration at the start of a line, such as 'inline FooState Foo;', and captures
    // the variable name. A declaration with an initialiser or another prefix does not match.
    const std::regex state(R"(^(?:inline )?[A-Z]\w*(?:State|Data|Ring|Synthesizer) ([A-Z]\w*);)");
    const std::set<std::string> registered = RegisteredNames();
    int seen = 0;
    for (const char* dir :
         {"platform", "frame", "video", "game", "input", "sound", "music", "anim", "screens", "launcher"}) {
        for (const auto& file : fs::directory_iterator(fs::path(PIBBETS_SOURCE_DIR) / dir)) {
            std::ifstream in(file.path());
            for (std::string line; std::getline(in, line);) {
                std::smatch m;
                if (!std::regex_search(line, m, state)) continue;
                ++seen;
                EXPECT_TRUE(registered.count(m[1])) << m[1] << " in " << file.path();
            }
        }
    }
    EXPECT_GE(seen, 20) << "the pattern no longer finds the module states";
}

TEST_F(StartStateTest, AFullRunThenAResetLeavesEveryStateAsAFreshStart) {
    // The first level's solution with sound and music on, every capture taken.
    std::ifstream solution(fs::path(PIBBETS_BUILD_DIR) / "solutions" / "Level01.replay");
    std::stringstream text;
    text << solution.rdbuf();
    std::string replay = std::regex_replace(text.str(), std::regex("file Settings.Set \\w+"), "file Settings.Set 0101");
    // The replacement leaves the text unchanged if nothing matches, so this stops the test before
    // a run without sound. A solution file that could not be read ends here too.
    ASSERT_NE(replay.find("Settings.Set 0101"), std::string::npos);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // PrepareRun needs it.
    std::ofstream(folder / "run.replay") << replay;
    Options o;
    o.headless = true;
    o.dataDir = PIBBETS_DATA_DIR;
    o.saveDir = (folder / "save").string();
    o.replayFile = (folder / "run.replay").string();
    o.eventsFile = (folder / "ev.jsonl").string();
    o.captureOplFile = (folder / "run.dro").string();
    o.captureAudioFile = (folder / "run.wav").string();
    o.captureFramesDir = (folder / "frames").string();
    o.captureAt = {1.0};
    o.recordFile = (folder / "again.replay").string();
    PlanResult prepared = PrepareRun(o, false);
    ASSERT_EQ(prepared.error, "");

    ResetMachine(prepared.plan.settings);
    ResetProgramState();
    std::vector<StateCheck> fresh;
    for (const ModuleStateEntry& entry : ModuleStates()) fresh.push_back(entry.copy());

    EXPECT_EQ(RunGame(prepared.plan, nullptr), 0);
    // Taken before the second reset. If the run had left a state untouched, finding it fresh
    // afterwards would prove nothing.
    const std::vector<std::string> changed = Differing(fresh);
    for (const char* name : {"Machine", "Memory", "Mixer", "OplSynth", "Game", "Video", "Sequencer", "SamplePlayback",
                             "FmDriver", "DroCapture", "Capture"})
        EXPECT_EQ(std::count(changed.begin(), changed.end(), name), 1) << name << " untouched by the run";

    ResetMachine(prepared.plan.settings);
    ResetProgramState();
    EXPECT_EQ(Differing(fresh), std::vector<std::string>{});
}

} // namespace
