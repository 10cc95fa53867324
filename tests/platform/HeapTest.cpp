/*
 * Checks where heap blocks land, how freed ones merge and what the free totals report, and that
 * bad requests end the program with an error number. The fixed addresses hold only on a fresh
 * heap.
 */
#include "platform/Heap.h"

#include "Fixture.h"
#include "platform/Runtime.h"

namespace {

using HeapTest = MachineTest;

TEST_F(HeapTest, SizesRoundUpToEightAndFollowEachOther) {
    const FarPtr a = GetMem(1);
    const FarPtr b = GetMem(9);
    const FarPtr c = GetMem(64000);
    EXPECT_EQ(a.Linear(), 0x18000u);
    EXPECT_EQ(b.Linear(), 0x18008u);
    // 1 takes 8 bytes and 9 takes 16, hence 0x18008 + 0x10 = 0x18018.
    EXPECT_EQ(c.Linear(), 0x18018u);
}

TEST_F(HeapTest, FreedBlockIsReusedFirstFitAndMergesWithNeighbours) {
    const FarPtr a = GetMem(100);
    const FarPtr b = GetMem(100);
    const FarPtr c = GetMem(100);
    const uint32_t before = MemAvail();
    FreeMem(a, 100);
    FreeMem(b, 100);
    EXPECT_EQ(MemAvail(), before + 208);
    // 150 takes 152 of the 208 bytes, leaving 56 where the next request needs 104.
    EXPECT_EQ(GetMem(150).Linear(), a.Linear());       // fits the merged hole
    EXPECT_EQ(GetMem(100).Linear(), c.Linear() + 104); // the rest of the hole is too small
    FreeMem(c, 100);
}

TEST_F(HeapTest, MaxAvailIsTheLargestFreeBlock) {
    Boot(MachineSettings{.heapKb = 100});
    EXPECT_EQ(MaxAvail(), 102400u);
    const FarPtr a = GetMem(50000);
    GetMem(8);
    EXPECT_EQ(MaxAvail(), 102400u - 50000 - 8);
    // This leaves a hole of 50000 below a tail of 52392, kept apart by the 8-byte block.
    FreeMem(a, 50000);
    EXPECT_EQ(MaxAvail(), 102400u - 50000 - 8);
    EXPECT_EQ(MemAvail(), 102400u - 8);
}

TEST_F(HeapTest, RequestThatCannotBeMetIsError203) {
    Boot(MachineSettings{.heapKb = 64});
    GetMem(60000);
    // 65536 - 60000 leaves only 5536 bytes.
    EXPECT_THROW(GetMem(10000), HaltSignal);
    EXPECT_EQ(Runtime.exitCode, 203);
    EXPECT_TRUE(Runtime.errorAddressSet);
}

TEST_F(HeapTest, ReleasingWhatWasNotAllocatedIsError204) {
    const FarPtr a = GetMem(16);
    FreeMem(a, 16);
    EXPECT_THROW(FreeMem(a, 16), HaltSignal);
    EXPECT_EQ(Runtime.exitCode, 204);
}

} // namespace
