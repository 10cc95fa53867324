/*
 * Checks display detection, palette fades, page allocation and number formatting on the emulated
 * machine. Tests that need another display or a smaller heap call Boot with their own settings
 * before anything else. Time is measured in retraces and heap use through MemAvail, so the tests
 * depend on no real clock or memory.
 */
#include "video/Video.h"

#include "Fixture.h"
#include "platform/Heap.h"
#include "platform/Runtime.h"
#include "platform/Vga.h"

namespace {

using VideoTest = MachineTest;

TEST_F(VideoTest, HasVgaDisplayAcceptsVgaAndMcgaCodes) {
    struct Case {
        int code;
        bool vga;
    };
    for (const Case c : {Case{7, true}, Case{8, true}, Case{9, false}, Case{10, true}, Case{11, true}, Case{12, true},
                         Case{13, false}, Case{1, false}, Case{-1, false}}) {
        Boot(MachineSettings{.displayCode = c.code});
        EXPECT_EQ(HasVgaDisplay(), c.vga) << c.code;
    }
}

TEST_F(VideoTest, InitVideoWithoutVgaStopsWithExitCode1) {
    Boot(MachineSettings{.displayCode = 9});
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunProgram(InitVideo), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Sorry, VGA Graphics needed!\n");
}

TEST_F(VideoTest, FadeInTakes64StepsAndKeepsComponentsAboveTheTarget) {
    Palette target{};
    target[0] = 63;
    target[1] = 10;
    target[3] = 5;
    SetPaletteEntry(1, 40, 0, 0); // red above its target of 5
    // Read after the palette entry is set, so that the difference covers the fade alone: one
    // retrace for each of the 64 steps.
    const int64_t start = RetraceIndexAt(MachineTimeNs());
    FadeIn(target);
    EXPECT_EQ(RetraceIndexAt(MachineTimeNs()) - start, 64);
    EXPECT_EQ(Vga.dac[0], 63);
    EXPECT_EQ(Vga.dac[1], 10);
    // Index 3 is the red of colour 1. The fade just raises components, so 40 stays although the
    // target is 5.
    EXPECT_EQ(Vga.dac[3], 40);
}

TEST_F(VideoTest, FadeOutEndsBlackAfter64Steps) {
    Palette white;
    // 63 is the highest value of a 6-bit DAC component, so this start needs the longest way to
    // black.
    white.fill(63);
    SetPalette(white);
    FadeOut();
    for (uint8_t v : Vga.dac) ASSERT_EQ(v, 0);
}

TEST_F(VideoTest, PagesAreClearedAndReleasedOnce) {
    // Fresh memory may be zero anyway, so a stretch is dirtied before the pages are taken.
    FillMemory(0x18000, 0xAA, 0xFFFF);
    AllocPages(2);
    EXPECT_EQ(Video.PageCount, 2);
    EXPECT_EQ(PeekByte(PageAddress(Video.PageTable[1])), 0);
    const uint32_t free = MemAvail();
    FreePages();
    EXPECT_EQ(MemAvail(), free + 2 * 64000);
    // A second release must not give the same blocks back again; the free amount stays put.
    FreePages();
    EXPECT_EQ(MemAvail(), free + 2 * 64000);
    AllocPages(0);
    EXPECT_EQ(Video.PageCount, 0);
}

TEST_F(VideoTest, PageAfterAnOddBlockStillAddressesItsOwnBytes) {
    GetMem(8); // pages now start at an offset of 8 within their paragraph
    AllocPages(2);
    FillPage(7, Video.PageTable[1]);
    FillPage(9, Video.PageTable[2]);
    // The last byte of page 1 and the first of page 2 are where an overlap of the two would show.
    EXPECT_EQ(PeekByte(PageAddress(Video.PageTable[1]) + 63999), 7);
    EXPECT_EQ(PeekByte(PageAddress(Video.PageTable[2])), 9);
}

TEST_F(VideoTest, TooLittleMemoryForAPageIsError19) {
    // 128 KB are 131072 bytes: two pages take 128000, and the third no longer fits. The two
    // already taken stay allocated after the halt.
    Boot(MachineSettings{.heapKb = 128});
    EXPECT_THROW(AllocPages(5), HaltSignal);
    EXPECT_EQ(Runtime.exitCode, 19);
    EXPECT_FALSE(Video.PageBlocks[1].IsNil());
    EXPECT_FALSE(Video.PageBlocks[2].IsNil());
}

TEST_F(VideoTest, IntToText) {
    EXPECT_EQ(IntToText(0), "0");
    // The lowest 16-bit value has no positive counterpart in 16 bits, so it cannot be formatted by
    // negating it first.
    EXPECT_EQ(IntToText(-32768), "-32768");
    EXPECT_EQ(IntToText(25), "25");
}

} // namespace
