/*
 * Checks the key translation for English answers at the BIOS prompt and the choice of a language
 * folder. Typed feeds raw scan codes to the keyboard controller, lets machine time pass and drains
 * the BIOS key buffer, while the recording collects the same bytes for comparison.
 */
#include "Fixture.h"
#include "input/Keyboard.h"
#include "launcher/Language.h"
#include "platform/Bios.h"
#include "platform/KeyboardController.h"

namespace {

class LanguageTest : public MachineTest {
  protected:
    std::vector<uint16_t> Typed(std::initializer_list<uint8_t> bytes) {
        for (const uint8_t b : bytes) {
            KbcArrive(MachineTimeNs(), b);
            // The raw byte goes in before machine time advances, so the translation can still
            // rewrite the entry. Replay times are microseconds, hence the division.
            recording.push_back({MachineTimeNs() / 1000, b});
        }
        AdvanceBy(int64_t(bytes.size() + 1) * KeyboardByteSpacingNs);
        std::vector<uint16_t> keys;
        while (BiosKeyPressed()) keys.push_back(BiosReadKey());
        return keys;
    }
    std::vector<uint8_t> Recorded() const {
        std::vector<uint8_t> bytes;
        for (const ReplayKey& k : recording) bytes.push_back(k.byte);
        return bytes;
    }
    std::vector<ReplayKey> recording;
};

TEST_F(LanguageTest, WhileTheBiosReadsKeysYIsJAndEscIsNAndTheRecordingSaysSo) {
    AnswerInEnglish(&recording);
    // Releases are translated with their presses: 0x15, 0x95 becomes 0x24, 0xA4. Each BIOS word
    // holds the scan code high and the character low, so 0x246A is 'j'.
    EXPECT_EQ(Typed({0x15, 0x95, 0x01, 0x81, 0x31, 0xB1, 0x1E, 0x9E}),
              (std::vector<uint16_t>{0x246A, 0x316E, 0x316E, 0x1E61}));
    EXPECT_EQ(Recorded(), (std::vector<uint8_t>{0x24, 0xA4, 0x31, 0xB1, 0x31, 0xB1, 0x1E, 0x9E}));

    // With the game's own handler in place, keys are what they are: Esc is the menu key.
    Keyboard.KeyboardInstalled = 1;
    recording.clear();
    AnswerInEnglish(&recording);
    Typed({0x15, 0x01});
    EXPECT_EQ(KeyboardController.data, 0x01);
    EXPECT_EQ(Recorded(), (std::vector<uint8_t>{0x15, 0x01}));
}

TEST_F(LanguageTest, EnglishOnlyWhereTheDataFolderHasItsFolder) {
    EXPECT_EQ(LanguageFolder(folder / "data", "en"), std::filesystem::path{});
    EXPECT_EQ(LanguageFolder(folder / "data", "nl"), std::filesystem::path{});
    std::filesystem::create_directories(folder / "data" / "en");
    EXPECT_EQ(LanguageFolder(folder / "data", "en"), folder / "data" / "en");
    EXPECT_EQ(LanguageFolder(folder / "data", ""), std::filesystem::path{});
}

} // namespace
