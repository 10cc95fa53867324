// The save folder full or read-only when the settings are written at the end: the old file
// stays as it was, no temporary file is left, and the game ends as usual.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include "Fixture.h"
#include "faults/FaultData.h"

namespace {

namespace fs = std::filesystem;

class SaveFolderTest : public MachineTest {
protected:
    void TearDown() override {
        if (mounted) umount2(Save().c_str(), MNT_DETACH);
        MachineTest::TearDown();
    }
    fs::path Save() const { return folder / "save"; }
    // A tmpfs of one page over the save folder, the real thing a full disk does.
    bool MountSmallFolder() {
        mounted = mount("tmpfs", Save().c_str(), "tmpfs", 0, "size=4k,nr_inodes=16") == 0;
        reason = std::strerror(errno);
        return mounted;
    }
    bool mounted = false;
    std::string reason;
};

void FillUp(const fs::path& dir) {
    std::FILE* f = std::fopen((dir / "filler").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::vector<char> chunk(512, 'x');
    while (std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size() && std::fflush(f) == 0) {}
    std::fclose(f);
}

TEST_F(SaveFolderTest, FullOrReadOnlyKeepsTheOldSettingsAndEndsAsUsual) {
    WriteFaultData(folder / "data", 2);
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        if (!MountSmallFolder()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << reason;
        const std::vector<uint8_t> old = {1, 1, 7}; // a changed file would be two bytes
        WriteBytes(Save() / "Settings.Set", old);
        if (readOnly) ASSERT_EQ(mount(nullptr, Save().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        else FillUp(Save());
        const fs::path events = folder / "ev.jsonl";
        const ProgramRun run = RunPibbets({"--headless", "--level", "1", "--run-for", "4", "--data",
                                           (folder / "data").string(), "--save-dir", Save().string(), "--events",
                                           events.string()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        ExpectCleanEnd(run, events, Save());
        const auto written = EventsOf(ReadLines(events), "settings-written");
        ASSERT_EQ(written.size(), 1u);
        EXPECT_NE(written[0].find("\"ok\":false"), std::string::npos) << written[0];
        EXPECT_EQ(ReadBytes(Save() / "Settings.Set"), old);
        ASSERT_EQ(umount2(Save().c_str(), MNT_DETACH), 0);
        mounted = false;
    }
}

} // namespace
