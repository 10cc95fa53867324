/*
 * Loads sample files into the emulated heap and frees them again, comparing the bytes in memory,
 * the heap's state and the sample record. A file is a 26-byte header followed by the stream, and
 * the stream alone stays in memory. Large samples are one contiguous region taken in pieces of at
 * most 65,535 bytes, and FreeSample has to split the length the same way to give them back. The
 * last test covers the pointer arithmetic used to walk blocks.
 */
#include "sound/SampleFiles.h"

#include "Fixture.h"
#include "platform/Heap.h"
#include "platform/Runtime.h"

namespace {

std::vector<uint8_t> Numbered(size_t size) {
    std::vector<uint8_t> bytes(size);
    // i * 7 alone repeats every 256 bytes; the second term shifts the pattern, so byte 256 is 1
    // where byte 0 is 0 and misplaced data shows up.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

class SampleFilesTest : public MachineTest {
  protected:
    SoundSample Load(const std::vector<uint8_t>& file) {
        WriteBytes(folder / "data" / "Test.gld", file);
        SoundSample sample;
        LoadSample("test.gld", sample);
        return sample;
    }
};

TEST_F(SampleFilesTest, SmallFileHoldsTheBytesAfterTheHeader) {
    const HeapState before = Heap;
    const std::vector<uint8_t> file = Numbered(1026);
    const SoundSample sample = Load(file);
    ASSERT_EQ(sample.length, 1000u);
    for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(PeekByte(sample.address.Linear() + i), file[26 + i]) << i;
    EXPECT_EQ(SampleFileName(sample.address), "test.gld");
    SoundSample copy = sample;
    FreeSample(copy);
    EXPECT_EQ(Heap, before);
    EXPECT_EQ(copy, SoundSample{});
}

TEST_F(SampleFilesTest, LargeFileIsOneRegionTakenAndReleasedInPiecesOf64K) {
    const HeapState before = Heap;
    const std::vector<uint8_t> file = Numbered(130'026);
    SoundSample sample = Load(file);
    ASSERT_EQ(sample.length, 130'000u);
    // The 26-byte scratch buffer (32 on the heap) below, then 65,535 and 64,465 rounded up to 8.
    EXPECT_EQ(sample.address.Linear(), before.top + 32);
    EXPECT_EQ(Heap.top - before.top, 32u + 0x10000u + 64'472u);
    const uint32_t start = sample.address.Linear();
    for (uint32_t i = 0; i < 130'000; ++i) ASSERT_EQ(PeekByte(start + i), file[26 + i]) << i;
    FreeSample(sample);
    EXPECT_EQ(Heap, before);
}

TEST_F(SampleFilesTest, PiecesAreReleasedAsTheyWereTaken) {
    // Releasing one piece too many or a different split would be heap error 204.
    FarPtr address;
    ASSERT_TRUE(AllocSampleMemory(address, 65'535 + 64'465));
    // A block above the region keeps the freed pieces on the free list, where they join into one,
    // instead of lowering the top of the heap.
    const FarPtr after = GetMem(16);
    SoundSample sample{address, 130'000};
    FreeSample(sample);
    ASSERT_EQ(Heap.free.size(), 1u);
    EXPECT_EQ(Heap.free[0], (HeapBlock{address.Linear(), 0x10000 + 64'472}));
    EXPECT_EQ(after.Linear(), address.Linear() + 0x10000 + 64'472);
}

TEST_F(SampleFilesTest, MissingFileOrEmptyStreamGivesAnEmptySample) {
    // Starts with values in place to show that a failed load overwrites them.
    SoundSample missing{FarPtr{0x1234, 5}, 9};
    LoadSample("nothing.gld", missing);
    EXPECT_EQ(missing, SoundSample{});
    EXPECT_EQ(Load(std::vector<uint8_t>(26, 1)).length, 0u);
    SoundSample empty;
    const HeapState before = Heap;
    FreeSample(empty);
    EXPECT_EQ(Heap, before);
}

TEST_F(SampleFilesTest, ShortFileStopsWithDiskReadError) {
    WriteBytes(folder / "data" / "Short.gld", std::vector<uint8_t>(10, 0));
    SoundSample sample;
    EXPECT_THROW(LoadSample("Short.gld", sample), HaltSignal);
    EXPECT_EQ(Runtime.exitCode, 100);
}

TEST_F(SampleFilesTest, TooLittleHeapGivesAnEmptySampleAndLeavesTheHeapAsItWas) {
    MachineSettings settings;
    // 102,400 bytes would hold the first piece but not the second as well, and nothing may stay
    // taken.
    settings.heapKb = 100;
    Boot(settings);
    const HeapState before = Heap;
    EXPECT_EQ(Load(Numbered(130'026)), SoundSample{});
    EXPECT_EQ(Heap, before);
}

TEST(SampleAddressTest, BlocksAndPointers) {
    ResetMachine();
    FarPtr p{0x2000, 3};
    AdvancePointer(p, 64'000);
    // 64,000 bytes are 0xFA0 paragraphs, added to the segment while the offset stays 3.
    EXPECT_EQ(p, (FarPtr{0x2FA0, 3}));
    const uint32_t block = 0x20000;
    PokeByte(block, 1);
    PokeByte(block + 1, 0x45);
    PokeByte(block + 2, 0x23);
    PokeByte(block + 3, 0x01);
    EXPECT_EQ(BlockLength(FarFromLinear(block)), 0x012345u);
    // The next block lies past the 4-byte header and the length: 0x012345 + 4 = 0x012349.
    EXPECT_EQ(LinearAddress(BlockAfter(FarFromLinear(block))), block + 0x012349);
    EXPECT_EQ(BlockAfter(FarFromLinear(block)).offset, 0x9);
    PokeDword(block, 1 | (1002u << 8));
    EXPECT_EQ(LinearAddress(BlockAfter(FarFromLinear(block))), block + 1006);
    PokeByte(block, 0);
    EXPECT_EQ(BlockAfter(FarFromLinear(block)), Nil);
}

} // namespace
