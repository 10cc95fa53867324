/*
 * Saves and loads a game through SAVEFILE.DAT, which holds two bytes, the difficulty and then the
 * level. Loading sets CurrentLevel one below the stored level and accepts levels from 1 to
 * Game.LastLevel, which SetUp therefore fills in. A failed load or save leaves IOResult at 0, so
 * the caller learns of it from the return value.
 */
#include <optional>

#include "Fixture.h"
#include "game/GameState.h"
#include "platform/Files.h"
#include "screens/Screens.h"

namespace {

class SavedGameTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        Game.LastLevel = 25;
    }
    std::filesystem::path SaveFile() const { return folder / "save" / "SAVEFILE.DAT"; }
};

TEST_F(SavedGameTest, SaveBeforeAnyLevelWritesLevelOne) {
    Game.Difficulty = 2;
    ASSERT_TRUE(SaveGame());
    EXPECT_EQ(Game.CurrentLevel, 1);
    EXPECT_EQ(ReadBytes(SaveFile()), (std::vector<uint8_t>{2, 1}));
}

TEST_F(SavedGameTest, LoadGivesBackTheSavedGameOneLevelEarly) {
    Game.Difficulty = 1;
    Game.CurrentLevel = 5;
    ASSERT_TRUE(SaveGame());
    Game = GameStateData{};
    // The assignment above also replaced the limit that the load checks the level against.
    Game.LastLevel = 25;
    ASSERT_TRUE(LoadSavedGame());
    EXPECT_EQ(Game.Difficulty, 1);
    EXPECT_EQ(Game.CurrentLevel, 4); // the level build advances it to 5
    EXPECT_EQ(Game.GameStarting, 1);
}

TEST_F(SavedGameTest, FailedOrOutOfRangeLoadChangesNothingButAShortFilesFirstByte) {
    struct Case {
        std::optional<std::vector<uint8_t>> file;
        uint8_t difficultyAfter;
    };
    // With a single byte the difficulty is already stored when the level turns out to be missing,
    // hence 2 and 7. Levels 0, 26 and 255 lie outside 1 to 25 and leave the difficulty at 1.
    for (const Case& c : {Case{std::nullopt, 1}, Case{std::vector<uint8_t>{}, 1}, Case{std::vector<uint8_t>{2}, 2},
                          Case{std::vector<uint8_t>{2, 0}, 1}, Case{std::vector<uint8_t>{2, 26}, 1},
                          Case{std::vector<uint8_t>{2, 255}, 1}, Case{std::vector<uint8_t>{7}, 7}}) {
        std::filesystem::remove(SaveFile());
        if (c.file) WriteBytes(SaveFile(), *c.file);
        Game.Difficulty = 1;
        Game.CurrentLevel = 7;
        Game.GameStarting = 0;
        EXPECT_FALSE(LoadSavedGame());
        EXPECT_EQ(Game.Difficulty, c.difficultyAfter);
        EXPECT_EQ(Game.CurrentLevel, 7);
        EXPECT_EQ(Game.GameStarting, 0);
        EXPECT_EQ(IOResult(), 0);
    }
}

// The level build gives a difficulty above 2 its own clock and no badge.
TEST_F(SavedGameTest, AnyDifficultyLoadsAsWritten) {
    for (const uint8_t difficulty : {3, 255}) {
        WriteBytes(SaveFile(), {difficulty, 5});
        Game.Difficulty = 1;
        ASSERT_TRUE(LoadSavedGame()) << int{difficulty};
        EXPECT_EQ(Game.Difficulty, difficulty);
        EXPECT_EQ(Game.CurrentLevel, 4);
    }
}

TEST_F(SavedGameTest, LongerFileLoadsItsFirstTwoBytes) {
    WriteBytes(SaveFile(), {0, 25, 9, 9});
    ASSERT_TRUE(LoadSavedGame());
    // 25 is the highest level accepted, and the bytes after the second are ignored.
    EXPECT_EQ(Game.CurrentLevel, 24);
}

TEST_F(SavedGameTest, UnwritableSaveFailsQuietlyAndKeepsTheOldFile) {
    WriteBytes(SaveFile(), {1, 3});
    Game.CurrentLevel = 9;
    {
        // Writes fail while this object lives; its scope ends before the file is read back.
        const FileWritesFail full;
        EXPECT_FALSE(SaveGame());
    }
    EXPECT_EQ(IOResult(), 0);
    EXPECT_EQ(ReadBytes(SaveFile()), (std::vector<uint8_t>{1, 3}));
}

} // namespace
