// The built content with each of its files missing, empty, cut short or replaced by random
// bytes: a plain start through the intro, the menus, the help, a save and a level, or the
// level that reads the file. The game fails quietly or stops on a reported run-time error.
#include <gtest/gtest.h>
#include <regex>

#include "Fixture.h"
#include "faults/FaultData.h"

namespace {

namespace fs = std::filesystem;

constexpr int Shards = 4; // of the files, so that the runs spread over the test workers

// Space past the intro; down to the help, a topic, back; save; a new game at the first level,
// some of its keys, and Esc to the menu.
constexpr const char* PlainStart =
    "pibbets-replay 1\ntime-of-day 10:00:00\nparams\n"
    "k 12000000 39\nk 12100000 b9\nk 14000000 50\nk 14100000 d0\nk 14500000 50\nk 14600000 d0\n"
    "k 15000000 50\nk 15100000 d0\nk 15500000 50\nk 15600000 d0\nk 16000000 50\nk 16100000 d0\n"
    "k 17000000 1c\nk 17100000 9c\nk 18000000 1c\nk 18100000 9c\nk 19000000 39\nk 19100000 b9\n"
    "k 20000000 01\nk 20100000 81\nk 21000000 01\nk 21100000 81\nk 22000000 50\nk 22100000 d0\n"
    "k 22500000 50\nk 22600000 d0\nk 23000000 1c\nk 23100000 9c\nk 24000000 1c\nk 24100000 9c\n"
    "k 25000000 48\nk 25100000 c8\nk 25500000 48\nk 25600000 c8\nk 26000000 1c\nk 26100000 9c\n"
    "k 27000000 1c\nk 27100000 9c\nk 30000000 39\nk 30100000 b9\nk 30500000 1d\nk 30600000 9d\n"
    "k 31000000 19\nk 31100000 99\nk 31500000 19\nk 31600000 99\nk 34000000 01\nk 34100000 81\n"
    "end 36000000\n";

// The level that reads a file no plain start reaches, or 0: a level's own pictures, and the
// backgrounds and modules of the later groups of levels.
int LevelReading(const std::string& name) {
    std::smatch m;
    if (std::regex_match(name, m, std::regex("B?level(\\d\\d)\\.gfx", std::regex::icase))) return std::stoi(m[1]);
    const std::pair<const char*, int> later[] = {{"BGround2.gfx", 7}, {"BGround3.gfx", 18}, {"Music2.mus", 7},
                                                 {"Music3.mus", 13},  {"Music4.mus", 18},   {"Music5.mus", 24}};
    for (const auto& [file, level] : later)
        if (name == file) return level;
    return 0;
}

struct Case {
    Damage damage;
    int shard;
};

class ContentFaultTest : public MachineTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ContentFaultTest, EachFileSpoiledEndsCleanly) {
    const fs::path content = PIBBETS_DATA_DIR;
    std::vector<std::string> names = DataFileNames(content);
    ASSERT_GT(names.size(), 90u) << "the built content is not there";
    const Case c = GetParam();
    for (size_t i = static_cast<size_t>(c.shard); i < names.size(); i += Shards) {
        const std::string& name = names[i];
        SCOPED_TRACE(name);
        const fs::path data = folder / "data", save = folder / "save", events = folder / "ev.jsonl";
        fs::remove_all(data);
        fs::remove_all(save);
        fs::create_directories(data);
        fs::create_directories(save);
        // The other files stay where the build put them.
        for (const std::string& other : names)
            if (other != name) fs::create_symlink(content / other, data / other);
        if (c.damage != Damage::Missing)
            WriteBytes(data / name, Damaged(ReadBytes(content / name), c.damage, static_cast<unsigned>(i + 1)));
        const int level = LevelReading(name);
        const std::string replay = level ? LevelReplay(level) : PlainStart;
        WriteBytes(folder / "run.replay", std::vector<uint8_t>(replay.begin(), replay.end()));
        const ProgramRun run = RunPibbets({"--headless", "--replay", (folder / "run.replay").string(), "--data",
                                           data.string(), "--save-dir", save.string(), "--events", events.string()});
        ExpectCleanEnd(run, events, save);
    }
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const Damage d : Damages)
        for (int shard = 0; shard < Shards; ++shard) cases.push_back({d, shard});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Damages, ContentFaultTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(DamageName(info.param.damage)) + std::to_string(info.param.shard);
                         });

} // namespace
