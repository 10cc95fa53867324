// Every data file (and the save folder's settings) missing, empty, cut short or replaced by
// random bytes: the game fails quietly or stops on a reported run-time error, never crashes.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "faults/FaultData.h"

namespace {

namespace fs = std::filesystem;

class DataFileTest : public MachineTest, public ::testing::WithParamInterface<Damage> {};

void Spoil(const fs::path& file, Damage damage, unsigned seed) {
    if (damage == Damage::Missing) fs::remove(file);
    else WriteBytes(file, Damaged(fs::exists(file) ? ReadBytes(file) : std::vector<uint8_t>{}, damage, seed));
}

TEST_P(DataFileTest, EachFileSpoiledEndsCleanly) {
    WriteFaultData(folder / "pristine", 3);
    std::vector<std::string> names = DataFileNames(folder / "pristine");
    names.push_back("Settings.Set"); // in the save folder
    const std::string replay = LevelReplay(1);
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

INSTANTIATE_TEST_SUITE_P(Damages, DataFileTest, ::testing::ValuesIn(Damages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return DamageName(info.param); });

} // namespace
