/*
 * Runs the loading steps in order, LoadGameFiles, ReadSettings and IntroAndLoading, on a machine
 * booted with two parameters and without a sound card, then checks the state they leave behind.
 * BootWith supplies the menu data and the settings file beforehand.
 */
#include "Fixture.h"
#include "e2e/GameData.h"
#include "frame/Frame.h"
#include "game/GameState.h"
#include "input/Keyboard.h"
#include "platform/Vga.h"
#include "screens/Screens.h"
#include "sound/SoundConfig.h"

namespace {

class IntroAndLoadingTest : public MachineTest {
  protected:
    void BootWith(std::vector<std::string> params) {
        MachineSettings s;
        s.params = std::move(params);
        Boot(s);
        WriteMenuData(folder / "data");
        // Both bytes are non-zero, so the sound and music switches checked later can't be off
        // because of the file.
        WriteBytes(folder / "save" / "Settings.Set", {1, 1});
    }
};

TEST_F(IntroAndLoadingTest, LeavesEverythingTheGameNeedsInPlace) {
    BootWith({"Purple", "Kettle"});
    SoundConfig.NoSoundCard = 1;
    LoadGameFiles();
    ReadSettings();
    IntroAndLoading(false);
    EXPECT_EQ(Game.TestMode, 1);
    EXPECT_EQ(Game.LastLevel, 25);
    // Goes through all 256 values, so an extra colour fails as well as a missing one.
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(Game.DiggableColours.Contains(static_cast<uint8_t>(c)), c == 8 || c == 30) << c;
    EXPECT_EQ(Video.ClipRect, (ClipRectangle{1, 318, 13, 198}));
    EXPECT_EQ(Video.PageCount, 5);
    EXPECT_EQ(Game.SoundOn, 0) << "no card: the switches are off whatever the file says";
    EXPECT_EQ(Game.MusicOn, 0);
    EXPECT_EQ(Game.GameStarting, 1);
    EXPECT_EQ(Keyboard.KeyboardInstalled, 1);
    // Three bytes a colour, so this is the first component of colour 10.
    EXPECT_EQ(Game.GamePalette[3 * 10], 10) << "the palette file";
    EXPECT_EQ(Game.MenuSprites[0].width, 6);
    EXPECT_EQ(Game.MenuSprites[2].width, 4);
    EXPECT_EQ(Game.CreatureSpriteSets[KindNumber(CreatureKind::Blaster)][27].width, 2);
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(Game.Samples[i].length, 0u) << "no card, no samples";
    for (int i = 0; i < 768; ++i) ASSERT_EQ(Vga.dac[i], 0) << "returns with the palette black";
}

} // namespace
