// Event logs of a few replays, kept in tests/golden/ and compared line by line, so that a
// change in behaviour shows as a diff. tests/golden/remake.sh writes them afresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Fixture.h"
#include "e2e/GameData.h"
#include "e2e/Program.h"

namespace {

namespace fs = std::filesystem;

// Lies in the source tree, so a remake changes the kept files themselves and not copies in the
// build.
const fs::path Golden = fs::path(PIBBETS_SOURCE_DIR) / "tests" / "golden";

// The parameter is a bare name that stands for two files, the `.replay` to run and the `.events`
// to compare with.
class GoldenEventsTest : public MachineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GoldenEventsTest, ReplayWritesTheKeptEvents) {
    const std::string name = GetParam();
    WriteGoldenData(folder / "data");
    const fs::path events = folder / "events.jsonl";
    const ProgramRun run = RunPibbets({"--headless", "--replay", (Golden / (name + ".replay")).string(), "--data",
                                       (folder / "data").string(), "--events", events.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> got = ReadLines(events);
    const fs::path kept = Golden / (name + ".events");
    // Being set is enough, whatever the value. The run's lines then replace the kept ones and the
    // test passes without comparing.
    if (std::getenv("PIBBETS_REMAKE_GOLDEN")) {
        std::ofstream out(kept, std::ios::binary);
        for (const std::string& line : got) out << line << '\n';
        return;
    }
    const std::vector<std::string> expected = ReadLines(kept);
    ASSERT_FALSE(expected.empty()) << kept << " is missing: tests/golden/remake.sh writes it";
    for (size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
        const std::string g = i < got.size() ? got[i] : "(nothing)";
        const std::string e = i < expected.size() ? expected[i] : "(nothing)";
        ASSERT_EQ(g, e) << "first difference at line " << i + 1 << " of " << kept;
    }
}

INSTANTIATE_TEST_SUITE_P(Replays, GoldenEventsTest, ::testing::Values("level-solution", "menus", "save-and-load"),
                         [](const auto& info) {
                             // Test names may not hold a dash, so save-and-load becomes
                             // saveandload.
                             std::string n = info.param;
                             std::erase(n, '-');
                             return n;
                         });

} // namespace
