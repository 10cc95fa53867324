/*
 * Runs Pascal-style file calls on a scratch folder and checks the results, the error numbers and
 * what is left on disk. Names are looked up without regard to case, first in the save folder and
 * then in the data folder, and new files go to the save folder. A failed call leaves its number
 * for IOResult, which hands it out once and clears it, so a test has to read it before the next
 * step it wants to judge.
 */
#include "platform/Files.h"

#include <chrono>

#include "Fixture.h"
#include "platform/Heap.h"
#include "platform/Runtime.h"

namespace {

class FilesTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        WriteBytes(folder / "data" / "Picture.GFX", {1, 2, 3, 4, 5});
        // With checking off a failure waits in IOResult; with it on, the failing call itself would
        // end the program.
        SetIoChecking(false);
    }
};

TEST_F(FilesTest, NamesMatchWhateverTheirCase) {
    FileVar f;
    Assign(f, "picture.gfx");
    // Record size 1 makes sizes, positions and counts mean bytes.
    Reset(f, 1);
    EXPECT_EQ(IOResult(), 0);
    EXPECT_EQ(FileSize(f), 5);
    uint8_t bytes[3];
    uint16_t read = 0;
    BlockRead(f, bytes, 3, &read);
    EXPECT_EQ(read, 3);
    EXPECT_EQ(bytes[2], 3);
    // Only the fifth byte is left from here, so one of the three is read. As the count is passed
    // back, this is no error.
    Seek(f, 4);
    BlockRead(f, bytes, 3, &read);
    EXPECT_EQ(read, 1);
    EXPECT_TRUE(Eof(f));
    Close(f);
    EXPECT_EQ(IOResult(), 0);
}

TEST_F(FilesTest, ErrorResultIsStickyUntilRead) {
    FileVar missing;
    Assign(missing, "nothere.dat");
    Reset(missing, 1);
    uint8_t byte;
    BlockRead(missing, &byte, 1); // 103 now, but the first error stays
    FileVar present;
    Assign(present, "PICTURE.gfx");
    Reset(present, 1);
    EXPECT_EQ(FileSize(present), 5); // later operations still work
    // File not found (2) came first and hides the later 103.
    EXPECT_EQ(IOResult(), 2);
    EXPECT_EQ(IOResult(), 0);
}

TEST_F(FilesTest, ErrorNumbers) {
    uint8_t buffer[8];
    FileVar f;
    Assign(f, "picture.gfx");
    BlockRead(f, buffer, 1);
    EXPECT_EQ(IOResult(), 103);
    Reset(f, 1);
    BlockRead(f, buffer, 8); // a short read without a count to report it
    EXPECT_EQ(IOResult(), 100);
    Close(f);
    ASSERT_TRUE(std::filesystem::exists(folder / "data"));
    std::filesystem::create_directories(folder / "save");
    WriteBytes(folder / "save" / "numbers.txt", {'1', ' ', 'x', '2'});
    FileVar text;
    Assign(text, "numbers.txt");
    ResetText(text);
    EXPECT_EQ(ReadInteger(text), 1);
    EXPECT_EQ(IOResult(), 0);
    // The blank ended the first number; the next token, x2, is not a number.
    ReadInteger(text);
    EXPECT_EQ(IOResult(), 106);
}

TEST_F(FilesTest, CheckingOnMakesAFailureARunTimeError) {
    SetIoChecking(true);
    FileVar f;
    Assign(f, "nothere.dat");
    EXPECT_THROW(Reset(f, 1), HaltSignal);
    EXPECT_EQ(Runtime.exitCode, 2);
}

TEST_F(FilesTest, ReadOnlyOpeningRefusesWrites) {
    // Mode 0 opens for reading only, so the write below is refused with 5, access denied.
    Files.fileMode = 0;
    FileVar f;
    Assign(f, "picture.gfx");
    Reset(f, 1);
    const uint8_t byte = 9;
    BlockWrite(f, &byte, 1);
    EXPECT_EQ(IOResult(), 5);
    Close(f);
    EXPECT_EQ(ReadBytes(folder / "data" / "Picture.GFX").size(), 5u);
}

TEST_F(FilesTest, CreatedFileAppearsInTheSaveFolderOnlyWhenClosed) {
    WriteBytes(folder / "save" / "Out.dat", {7, 7, 7});
    FileVar f;
    Assign(f, "out.DAT");
    Rewrite(f, 1);
    const uint8_t bytes[2] = {1, 2};
    BlockWrite(f, bytes, 2);
    // The new bytes are held back until Close, which then replaces the old file under its existing
    // spelling.
    EXPECT_EQ(ReadBytes(folder / "save" / "Out.dat"), (std::vector<uint8_t>{7, 7, 7}));
    Close(f);
    EXPECT_EQ(IOResult(), 0);
    EXPECT_EQ(ReadBytes(folder / "save" / "Out.dat"), (std::vector<uint8_t>{1, 2}));
    EXPECT_FALSE(std::filesystem::exists(folder / "save" / "out.DAT"));
}

TEST_F(FilesTest, SaveFolderIsReadBeforeTheDataFolder) {
    WriteBytes(folder / "save" / "picture.gfx", {9});
    FileVar f;
    Assign(f, "Picture.gfx");
    Reset(f, 1);
    EXPECT_EQ(FileSize(f), 1);
}

TEST_F(FilesTest, AFolderIsReadThroughOnceUntilItChanges) {
    namespace fs = std::filesystem;
    const fs::path save = folder / "save";
    for (int i = 0; i < 300; ++i) WriteBytes(save / ("f" + std::to_string(i)), {});
    // This has to follow the writes above, since adding files renews the folder's own time.
    for (const fs::path& dir : {save, folder / "data"}) // as a player's folders, last changed long ago
        fs::last_write_time(dir, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const uint64_t before = FolderListingsMade();
    FileVar f;
    for (int i = 0; i < 50; ++i) {
        Assign(f, "picture.gfx");
        Reset(f, 1);
        Close(f);
    }
    EXPECT_EQ(IOResult(), 0);
    EXPECT_EQ(FolderListingsMade() - before, 2u) << "the save and the data folder, once each";

    // A file that comes or goes is seen at the next open.
    for (const int size : {1, 5}) {
        // A file in the save folder hides the five-byte one in the data folder, so the size goes
        // to 1, and back to 5 once that file is removed.
        if (size == 1) WriteBytes(save / "PICTURE.gfx", {9});
        else fs::remove(save / "PICTURE.gfx");
        Assign(f, "Picture.gfx");
        Reset(f, 1);
        EXPECT_EQ(FileSize(f), size);
        Close(f);
    }
}

TEST_F(FilesTest, NamesWithFoldersAreNotFound) {
    FileVar f;
    // Seen from the data folder this path leads to an existing file, so error 2 comes from the
    // folder part of the name.
    Assign(f, "../data/Picture.GFX");
    Reset(f, 1);
    EXPECT_EQ(IOResult(), 2);
}

TEST_F(FilesTest, FailedWriteAtCloseKeepsTheOldFileWhole) {
    WriteBytes(folder / "save" / "Settings.Set", {1, 1});
    FileVar f;
    Assign(f, "Settings.Set");
    Rewrite(f, 1);
    const uint8_t bytes[2] = {0, 0};
    BlockWrite(f, bytes, 2);
    {
        // Writes fail only while this object lives. The block is closed around Close alone, so
        // BlockWrite has run before it and the checks run after it.
        const FileWritesFail full;
        Close(f);
    }
    EXPECT_EQ(IOResult(), 101);
    EXPECT_EQ(ReadBytes(folder / "save" / "Settings.Set"), (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "save"), {}), 1) << "a temporary is left";
}

} // namespace
