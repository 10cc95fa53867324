#include "launcher/DataFolder.h"

#include <gtest/gtest.h>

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
    WriteBytes(data / "PIBBETS.PAL", {1, 2, 4});
    EXPECT_NE(DataFingerprint(data), first);
}

} // namespace
