/*
 * Checks that the data fingerprint follows the game's files alone, and that original data in the
 * player's own data folder is preferred.
 */
#include "launcher/DataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Fixture.h"

namespace {

using DataFolderTest = MachineTest;

TEST_F(DataFolderTest, FingerprintCountsOnlyTheFilesTheGameOpensWhateverTheirCase) {
    const auto data = folder / "data";
    WriteBytes(data / "Pibbets.pal", {1, 2, 3});
    const std::string first = DataFingerprint(data);
    WriteBytes(data / "notes.txt", {9});
    std::filesystem::create_directories(data / "old");
    EXPECT_EQ(DataFingerprint(data), first) << "a file the game never opens";
    std::filesystem::rename(data / "Pibbets.pal", data / "PIBBETS.PAL");
    EXPECT_EQ(DataFingerprint(data), first);
    // Same name and same length with one byte changed, so the fingerprint has to depend on the
    // content and not just on names and sizes.
    WriteBytes(data / "PIBBETS.PAL", {1, 2, 4});
    EXPECT_NE(DataFingerprint(data), first);
}

TEST_F(DataFolderTest, OriginalDataInThePlayersDataFolderIsTakenBeforeTheBuiltInContent) {
    const char* before = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer that getenv returned. The checks below are
    // EXPECT and not ASSERT, so a failed one still reaches the lines that restore the variable.
    const std::string saved = before ? before : "";
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    const auto original = folder / "pibbets" / "original";
    std::filesystem::create_directories(original);
    EXPECT_NE(DefaultDataDir(), original) << "a folder without the game's palette is not its data";
    WriteBytes(original / "PIBBETS.PAL", {1});
    EXPECT_EQ(DefaultDataDir(), original);
    EXPECT_EQ(OriginalDataDirs().front(), original);
    if (before) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

} // namespace
