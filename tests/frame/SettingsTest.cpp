/*
 * Checks that the sound and music switches are read from and written to the settings file in that
 * order, one byte each, and that missing files and failed writes leave no I/O error behind.
 */
#include "Fixture.h"
#include "frame/Frame.h"
#include "game/GameState.h"
#include "platform/Files.h"

namespace {

using SettingsTest = MachineTest;

TEST_F(SettingsTest, ReadKeepsDefaultsForWhatIsMissing) {
    struct Case {
        std::optional<std::vector<uint8_t>> file;
        uint8_t sound, music;
    };
    // A lone 0 sets sound and leaves music at 1, a third byte is ignored, and 5 is kept as it is.
    for (const Case& c :
         {Case{std::nullopt, 1, 1}, Case{std::vector<uint8_t>{}, 1, 1}, Case{std::vector<uint8_t>{0}, 0, 1},
          Case{std::vector<uint8_t>{0, 0, 9}, 0, 0}, Case{std::vector<uint8_t>{5, 0}, 5, 0}}) {
        std::filesystem::remove(folder / "save" / "Settings.Set");
        if (c.file) WriteBytes(folder / "save" / "Settings.Set", *c.file);
        ReadSettings();
        EXPECT_EQ(Game.SoundOn, c.sound);
        EXPECT_EQ(Game.MusicOn, c.music);
        EXPECT_EQ(IOResult(), 0);
    }
}

TEST_F(SettingsTest, WriteStoresBothSwitches) {
    Game.SoundOn = 0;
    Game.MusicOn = 1;
    WriteSettings();
    EXPECT_EQ(ReadBytes(folder / "save" / "Settings.Set"), (std::vector<uint8_t>{0, 1}));
}

TEST_F(SettingsTest, UnwritableFileIsIgnored) {
    {
        // Lives only to the end of this block, so the checks run after it is gone.
        const FileWritesFail full;
        WriteSettings();
    }
    EXPECT_EQ(IOResult(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "save" / "Settings.Set"));
}

} // namespace
