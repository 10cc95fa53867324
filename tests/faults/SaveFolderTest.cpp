// The save folder full or read-only when the settings or a saved game are written: the old
// file stays as it was, no temporary file is left, and the game goes on and ends as usual.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include "Fixture.h"
#include "e2e/GameData.h"
#include "faults/FaultData.h"

namespace {

namespace fs = std::filesystem;

void FillUp(const fs::path& dir) {
    std::FILE* f = std::fopen((dir / "filler").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::vector<char> chunk(512, 'x');
    while (std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size() && std::fflush(f) == 0) {}
    std::fclose(f);
}

class SaveFolderTest : public MachineTest {
  protected:
    void TearDown() override {
        if (mounted) umount2(Save().c_str(), MNT_DETACH);
        MachineTest::TearDown();
    }
    fs::path Save() const { return folder / "save"; }
    // A small tmpfs over the save folder, the real thing a full disk does.
    bool MountSmallFolder() {
        mounted = mount("tmpfs", Save().c_str(), "tmpfs", 0, "size=64k,nr_inodes=16") == 0;
        reason = std::strerror(errno);
        return mounted;
    }
    // Fills the folder, or makes it read-only, once the old file is in.
    void Spoil(bool readOnly) {
        if (readOnly) ASSERT_EQ(mount(nullptr, Save().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        else FillUp(Save());
    }
    void Unmount() {
        ASSERT_EQ(umount2(Save().c_str(), MNT_DETACH), 0);
        mounted = false;
    }
    bool mounted = false;
    std::string reason;
};

TEST_F(SaveFolderTest, FullOrReadOnlyKeepsTheOldSettingsAndEndsAsUsual) {
    WriteFaultData(folder / "data", 2);
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        if (!MountSmallFolder()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << reason;
        const std::vector<uint8_t> old = {1, 1, 7}; // a changed file would be two bytes
        WriteBytes(Save() / "Settings.Set", old);
        Spoil(readOnly);
        const fs::path events = folder / "ev.jsonl";
        const ProgramRun run =
            RunPibbets({"--headless", "--level", "1", "--run-for", "4", "--data", (folder / "data").string(),
                        "--save-dir", Save().string(), "--events", events.string()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        ExpectCleanEnd(run, events, Save());
        const auto written = EventsOf(ReadLines(events), "settings-written");
        ASSERT_EQ(written.size(), 1u);
        EXPECT_NE(written[0].find("\"ok\":false"), std::string::npos) << written[0];
        EXPECT_EQ(ReadBytes(Save() / "Settings.Set"), old);
        Unmount();
    }
}

TEST_F(SaveFolderTest, SavedGameThatCannotBeWrittenKeepsTheOldOneAndTheMenu) {
    WriteMenuData(folder / "data");
    WriteLevel(folder / "data", 3, 30);
    // From the level to the menu, down to save, Enter; the menu is captured before and after.
    WriteReplay(folder / "run.replay", folder / "data",
                {{1.5, Scan::Esc}, {2.0, Scan::Down}, {2.5, Scan::Down}, {3.0, Scan::Enter}}, {});
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        if (!MountSmallFolder()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << reason;
        const std::vector<uint8_t> old = {2, 5};
        WriteBytes(Save() / "SAVEFILE.DAT", old);
        Spoil(readOnly);
        const fs::path events = folder / "ev.jsonl", frames = folder / (readOnly ? "ro" : "full");
        const ProgramRun run =
            RunPibbets({"--headless", "--replay", (folder / "run.replay").string(), "--level", "3", "--data",
                        (folder / "data").string(), "--save-dir", Save().string(), "--events", events.string(),
                        "--capture-frames", frames.string(), "--capture-at", "2.9,3.6"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        ExpectCleanEnd(run, events, Save());
        const auto saves = EventsOf(ReadLines(events), "save");
        ASSERT_EQ(saves.size(), 1u);
        EXPECT_NE(saves[0].find("\"ok\":false"), std::string::npos) << saves[0];
        EXPECT_EQ(ReadBytes(Save() / "SAVEFILE.DAT"), old);
        // Nothing is shown for a failed save: the menu stays as it was.
        const std::vector<Capture> shots = ReadCaptures(frames);
        ASSERT_EQ(shots.size(), 2u);
        EXPECT_EQ(CapturedIndex(shots[1].rgb, 150, 30), TestColours::MainMenu);
        EXPECT_EQ(shots[0].rgb, shots[1].rgb);
        Unmount();
    }
}

} // namespace
