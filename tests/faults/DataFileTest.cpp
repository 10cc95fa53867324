// Every data file (and the save folder's settings) missing, empty, cut short or replaced by
// random bytes: the game fails quietly or stops on a reported run-time error, never crashes.
#include <gtest/gtest.h>
#include <random>

#include "Fixture.h"
#include "faults/FaultData.h"

namespace {

namespace fs = std::filesystem;

enum class Damage { Missing, Empty, CutShort, Random };

class DataFileTest : public MachineTest, public ::testing::WithParamInterface<Damage> {};

void Spoil(const fs::path& file, Damage damage, unsigned seed) {
    std::vector<uint8_t> bytes = fs::exists(file) ? ReadBytes(file) : std::vector<uint8_t>{};
    switch (damage) {
    case Damage::Missing: fs::remove(file); return;
    case Damage::Empty: bytes.clear(); break;
    case Damage::CutShort: bytes.resize(bytes.size() / 2); break;
    case Damage::Random: {
        std::mt19937 random(seed);
        bytes.resize(std::max<size_t>(bytes.size(), 2000));
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        break;
    }
    }
    WriteBytes(file, bytes);
}

// Keys that walk through the level's screens: select, act, pause and go on, leave.
constexpr const char* Keys = "k 1000000 39\nk 1100000 b9\nk 1500000 1d\nk 1600000 9d\nk 2000000 19\n"
                             "k 2100000 99\nk 2500000 19\nk 2600000 99\nk 5000000 01\nk 5100000 81\n";

TEST_P(DataFileTest, EachFileSpoiledEndsCleanly) {
    WriteFaultData(folder / "pristine", 3);
    std::vector<std::string> names = DataFileNames(folder / "pristine");
    names.push_back("Settings.Set"); // in the save folder
    const std::string replay = std::string("pibbets-replay 1\ntime-of-day 10:00:00\nparams\n"
                                           "level 1 1\n") + Keys + "end 6000000\n";
    WriteBytes(folder / "run.replay", std::vector<uint8_t>(replay.begin(), replay.end()));
    unsigned seed = 1;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const fs::path data = folder / "data", save = folder / "save", events = folder / "ev.jsonl";
        fs::remove_all(data);
        fs::remove_all(save);
        fs::copy(folder / "pristine", data);
        fs::create_directories(save);
        const bool inSave = name == "Settings.Set";
        if (inSave) WriteBytes(save / name, {0, 1});
        Spoil((inSave ? save : data) / name, GetParam(), seed++);
        // The replay names no start files, so the save folder's spoiled settings stay.
        const ProgramRun run = RunPibbets({"--headless", "--replay", (folder / "run.replay").string(), "--data",
                                           data.string(), "--save-dir", save.string(), "--events", events.string()});
        ExpectCleanEnd(run, events, save);
    }
}

std::string DamageName(const ::testing::TestParamInfo<Damage>& info) {
    static const char* const names[] = {"Missing", "Empty", "CutShort", "Random"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Damages, DataFileTest,
                         ::testing::Values(Damage::Missing, Damage::Empty, Damage::CutShort, Damage::Random), DamageName);

} // namespace
