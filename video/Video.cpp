/*
 * Reaches the display through BIOS calls and VGA ports, and keeps off-screen pages on the heap.
 * AllocPages records each block in the shared Video state, and PageAddress turns a page handle
 * into the linear address that CopyPage and FillPage work on. The fades keep no palette copy:
 * after each retrace they read the colours back from the DAC, shift them by one and write them
 * out.
 */
#include "video/Video.h"

#include "platform/Bios.h"
#include "platform/Files.h"
#include "platform/Heap.h"
#include "platform/PortBus.h"
#include "platform/Runtime.h"
#include "platform/Vga.h"

namespace {

// DAC components hold 6 bits, 0 to 63, so 64 steps cover the full range.
constexpr int FadeSteps = 64;

bool IsVgaOrMcgaCode(uint8_t code) { return code == 7 || code == 8 || code == 10 || code == 11 || code == 12; }

} // namespace

void InitVideo() {
    Files.fileMode = 0;
    SetClipRect(0, 0, ScreenWidth - 1, ScreenHeight - 1);
    if (!HasVgaDisplay()) {
        EnterTextMode();
        WriteLn("Sorry, VGA Graphics needed!");
        Halt(1);
    }
}

bool HasVgaDisplay() {
    Registers r;
    r.ax = 0x1A00;
    // 0x10 is none of the accepted codes, so a BIOS that leaves BL untouched counts as no VGA.
    r.bx = 0x10;
    VideoBios(r);
    return IsVgaOrMcgaCode(r.bl());
}

void EnterGraphicsMode() {
    Registers r;
    r.ax = 0x0013;
    VideoBios(r);
}

void EnterTextMode() {
    Registers r;
    r.ax = 0x0003;
    VideoBios(r);
}

void WaitRetrace() {
    // Sits out a retrace already under way, so that the second loop ends at the start of a fresh
    // one.
    while (PortIn(InputStatusPort) & 0x08) {}
    while (!(PortIn(InputStatusPort) & 0x08)) {}
}

void AllocPages(uint8_t count) {
    for (int i = 1; i <= count && i <= MaxPages; ++i) {
        if (MaxAvail() < PageBytes) RunError(19);
        const FarPtr block = GetMem(PageBytes);
        Video.PageBlocks[i] = block;
        // A page is named by its segment; a block that is not paragraph-aligned keeps its
        // offset in PageBlocks, which PageAddress consults.
        Video.PageTable[i] = block.segment;
        // Both table entries must be set by now, since FillPage finds the block through
        // PageAddress.
        FillPage(0, Video.PageTable[i]);
    }
    Video.PageCount = count;
}

void FreePages() {
    for (int i = 1; i <= Video.PageCount && i <= MaxPages; ++i) {
        // Released slots are nil, so a repeated call frees nothing twice.
        if (Video.PageBlocks[i].IsNil()) continue;
        FreeMem(Video.PageBlocks[i], PageBytes);
        Video.PageBlocks[i] = Nil;
    }
}

// Handle 0x2000 with a live block at offset 8 gives 0x20008; with no live block it gives 0x20000,
// the segment times 16.
uint32_t PageAddress(PageHandle page) {
    if (page == VgaScreen) return VgaWindowLinear;
    for (int i = 1; i <= MaxPages; ++i)
        if (Video.PageTable[i] == page && !Video.PageBlocks[i].IsNil()) return Video.PageBlocks[i].Linear();
    return WrapLinear(uint32_t{page} << 4);
}

void CopyPage(PageHandle source, PageHandle destination) {
    MoveMemory(PageAddress(source), PageAddress(destination), PageBytes);
}

void FillPage(uint8_t colour, PageHandle page) { FillMemory(PageAddress(page), colour, PageBytes); }

void SetClipRect(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    Video.ClipRect = ClipRectangle{left, right, top, bottom};
}

void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    PortOut(DacWriteIndexPort, index);
    // The DAC moves from red to green to blue by itself, so these writes must keep their order.
    PortOut(DacDataPort, red);
    PortOut(DacDataPort, green);
    PortOut(DacDataPort, blue);
}

void GetPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
    PortOut(DacReadIndexPort, index);
    red = PortIn(DacDataPort);
    green = PortIn(DacDataPort);
    blue = PortIn(DacDataPort);
}

void SetPalette(const Palette& palette) {
    for (int i = 0; i < 256; ++i)
        SetPaletteEntry(static_cast<uint8_t>(i), palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]);
}

void BlackPalette() {
    for (int i = 0; i < 256; ++i) SetPaletteEntry(static_cast<uint8_t>(i), 0, 0, 0);
}

// Components are only raised, so one that starts above its target stays there; start from black to
// land exactly on the target.
void FadeIn(const Palette& target) {
    for (int step = 0; step < FadeSteps; ++step) {
        WaitRetrace();
        for (int i = 0; i < 256; ++i) {
            uint8_t rgb[3];
            GetPaletteEntry(static_cast<uint8_t>(i), rgb[0], rgb[1], rgb[2]);
            for (int c = 0; c < 3; ++c)
                if (rgb[c] < target[i * 3 + c]) ++rgb[c];
            SetPaletteEntry(static_cast<uint8_t>(i), rgb[0], rgb[1], rgb[2]);
        }
    }
}

void FadeOut() {
    for (int step = 0; step < FadeSteps; ++step) {
        WaitRetrace();
        for (int i = 0; i < 256; ++i) {
            uint8_t rgb[3];
            GetPaletteEntry(static_cast<uint8_t>(i), rgb[0], rgb[1], rgb[2]);
            for (uint8_t& component : rgb)
                if (component > 0) --component;
            SetPaletteEntry(static_cast<uint8_t>(i), rgb[0], rgb[1], rgb[2]);
        }
    }
}

std::string IntToText(int16_t n) { return std::to_string(n); }
