// Screen pages, the retrace wait, the clip rectangle and the palette with its fades.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/Memory.h"
#include "platform/StartState.h"
#include "platform/Vga.h"

using PageHandle = uint16_t;
// Has no slot in the page table: PageAddress tests for it first and returns the VGA window.
constexpr PageHandle VgaScreen = VgaSegment;
constexpr uint16_t PageBytes = ScreenBytes; // a page holds one screen
constexpr int MaxPages = 5;

using Palette = std::array<uint8_t, 768>;

// Edges are inclusive. The fields run left, right, top, bottom, whereas SetClipRect takes left,
// top, right, bottom.
struct ClipRectangle {
    int16_t left = 0;
    int16_t right = ScreenWidth - 1;
    int16_t top = 0;
    int16_t bottom = ScreenHeight - 1;
    bool operator==(const ClipRectangle&) const = default;
};

struct VideoState {
    // Keeps its segments after FreePages, so an entry here does not show that the page is still
    // allocated.
    std::array<PageHandle, MaxPages + 1> PageTable{}; // entries 1..5
    std::array<FarPtr, MaxPages + 1> PageBlocks{};    // nil once released
    // The count as passed to AllocPages, which may exceed MaxPages, so loops over pages must apply
    // both bounds.
    uint8_t PageCount = 0;
    ClipRectangle ClipRect;
    bool operator==(const VideoState&) const = default;
};

inline VideoState Video;
inline RegisteredState VideoStart{PlainState<Video>("Video", StateOwner::Program)};

void InitVideo();
bool HasVgaDisplay();
void EnterGraphicsMode();
void EnterTextMode();
void WaitRetrace();

// Call FreePages before allocating again, because the slots are overwritten without releasing
// their old blocks.
void AllocPages(uint8_t count);
void FreePages();
// Linear address of a page's first byte.
uint32_t PageAddress(PageHandle page);

void CopyPage(PageHandle source, PageHandle destination);
void FillPage(uint8_t colour, PageHandle page);

void SetClipRect(int16_t left, int16_t top, int16_t right, int16_t bottom);

void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void GetPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);
void SetPalette(const Palette& palette);
void BlackPalette();
// Returns only after 64 retraces, as does FadeOut.
void FadeIn(const Palette& target);
void FadeOut();

std::string IntToText(int16_t n);
