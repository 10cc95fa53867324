// The BIOS: its interrupt handlers (timer on vector 8, keyboard on vector 9, an
// acknowledging default for the other hardware lines), the data area at 0x400 (keyboard
// buffer, shift flags, tick count) and the video, keyboard and time-of-day services.
#pragma once

#include <cstdint>

constexpr uint32_t BiosDataArea = 0x400;
constexpr uint32_t BiosShiftFlags = 0x417;
constexpr uint32_t BiosKeyboardHead = 0x41A;
constexpr uint32_t BiosKeyboardTail = 0x41C;
constexpr uint16_t BiosKeyboardBufferStart = 0x1E; // offsets from 0x400
constexpr uint16_t BiosKeyboardBufferEnd = 0x3E;
constexpr uint32_t BiosTickCount = 0x46C;
constexpr uint32_t BiosMidnightFlag = 0x470;
constexpr uint32_t BiosKeyboardStatus3 = 0x496;
constexpr uint32_t TicksPerDay = 0x1800B0;

// Shift flag bits at 0x417.
constexpr uint8_t ShiftRight = 0x01, ShiftLeft = 0x02, ShiftCtrl = 0x04, ShiftAlt = 0x08;
constexpr uint8_t ShiftScroll = 0x10, ShiftNum = 0x20, ShiftCaps = 0x40, ShiftInsert = 0x80;

struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    uint8_t al() const { return static_cast<uint8_t>(ax); }
    uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
    uint8_t bl() const { return static_cast<uint8_t>(bx); }
};

void InstallBios();

void BiosTimerHandler();
void BiosKeyboardHandler();

// Interrupt 0x10: AH = 0 sets mode AL; AX = 0x1A00 reads the display combination code.
void VideoBios(Registers& r);
void BiosSetVideoMode(uint8_t mode);

// Interrupt 0x16, functions 1 and 0: the key word (scan << 8 | character).
bool BiosKeyPressed(uint16_t* key = nullptr);
uint16_t BiosReadKey();

// Interrupt 0x1A, function 0: ticks since midnight.
uint32_t BiosGetTickCount();

struct DosTime {
    uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};
DosTime DosGetTime();
