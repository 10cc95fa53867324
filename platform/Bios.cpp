/*
 * Interrupt handlers feed the emulated data area at 0x400, and the services read from it. A scan
 * code passes from the keyboard handler through the shift flags and the US tables into a ring of
 * key words, which BiosReadKey empties. The timer handler counts ticks, from which the time of day
 * is worked out. InstallBios has to run first: it makes the ring empty, sets the clock and gives
 * every vector a handler.
 */
#include "platform/Bios.h"

#include "platform/KeyboardController.h"
#include "platform/Machine.h"
#include "platform/Memory.h"
#include "platform/Pic.h"
#include "platform/Pit.h"
#include "platform/PortBus.h"
#include "platform/Runtime.h"
#include "platform/Vga.h"

namespace {

// US layout: the character of each make code without and with Shift (0: none).
constexpr char Plain[0x3A] = {0,   27,  '1', '2', '3', '4', '5', '6', '7', '8', '9',  '0', '-', '=',  8,
                              9,   'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p',  '[', ']', 13,   0,
                              'a', 's', 'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '\'', '`', 0,   '\\', 'z',
                              'x', 'c', 'v', 'b', 'n', 'm', ',', '.', '/', 0,   '*',  0,   ' '};
// Must stay as long as Plain, since KeyWord checks the index against Plain's size only. Tab is 0
// here, so Shift+Tab gives no key.
constexpr char Shifted[0x3A] = {0,   27,  '!', '@', '#', '$', '%', '^', '&', '*', '(', ')', '_', '+', 8,
                                0,   'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '{', '}', 13,  0,
                                'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', ':', '"', '~', 0,   '|', 'Z',
                                'X', 'C', 'V', 'B', 'N', 'M', '<', '>', '?', 0,   '*', 0,   ' '};
// Keypad 0x47..0x53 with Num Lock on.
constexpr char Keypad[13] = {'7', '8', '9', '-', '4', '5', '6', '+', '1', '2', '3', '0', '.'};

constexpr uint8_t E0Seen = 0x02; // bit of 0x496

void SendEndOfInterrupt() { PortOut(PicMasterCommand, 0x20); }

// The ring holds 16 words, but one slot stays free so that head == tail can only mean empty; 15
// keys fit. From tail 0x3C the next offset is 0x3E, the end, which wraps to 0x1E.
void PutKey(uint16_t word) {
    const uint16_t tail = PeekWord(BiosKeyboardTail);
    uint16_t next = static_cast<uint16_t>(tail + 2);
    if (next >= BiosKeyboardBufferEnd) next = BiosKeyboardBufferStart;
    if (next == PeekWord(BiosKeyboardHead)) return; // full: the key is lost
    PokeWord(BiosDataArea + tail, word);
    PokeWord(BiosKeyboardTail, next);
}

bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

// The key word for a make code, or 0 when the key gives none.
uint16_t KeyWord(uint8_t code, bool extended, uint8_t shifts) {
    // The mask keeps a negative char from spilling into the scan code. For example, code 0x1E with
    // 'a' gives 0x1E61.
    const auto word = [code](int character) { return static_cast<uint16_t>((code << 8) | (character & 0xFF)); };
    if (extended) {
        if (code == 0x1C) return word(13);                   // keypad Enter
        if (code == 0x35) return word('/');                  // keypad slash
        if (code >= 0x47 && code <= 0x53) return word(0xE0); // separate cursor block
        return 0;
    }
    if (code >= 0x47 && code <= 0x53) {
        // Shift reverses Num Lock: either alone gives digits, both together give cursor keys. Code
        // 0x47 becomes 0x4737 ('7') or 0x4700.
        const bool digits = ((shifts & ShiftNum) != 0) != ((shifts & (ShiftLeft | ShiftRight)) != 0);
        // Keypad minus (0x4A) and plus (0x4E) have no cursor meaning, so they give their character
        // in either state.
        if (code == 0x4A || code == 0x4E || digits) return word(Keypad[code - 0x47]);
        return word(0);
    }
    if ((code >= 0x3B && code <= 0x44) || code == 0x57 || code == 0x58) return word(0);
    if (code >= sizeof Plain) return 0;
    const char plain = Plain[code];
    // Alt is tested before Ctrl and wins when both are down. The character is 0, so a program must
    // tell these keys by scan code.
    if (shifts & ShiftAlt) return IsLetter(plain) || (plain >= '0' && plain <= '9') ? word(0) : 0;
    if (shifts & ShiftCtrl) {
        // Ctrl+C: 'c' - 'a' + 1 = 3, giving 0x2E03.
        if (IsLetter(plain)) return word(plain - 'a' + 1);
        return plain == 13 || plain == 8 || plain == 27 ? word(plain) : 0;
    }
    bool shifted = (shifts & (ShiftLeft | ShiftRight)) != 0;
    // Caps Lock affects letters only, and Shift undoes it.
    if (IsLetter(plain) && (shifts & ShiftCaps)) shifted = !shifted;
    const char character = shifted ? Shifted[code] : plain;
    return character ? word(character) : 0;
}

// Shift-state keys: make sets, break clears; the lock keys toggle on make.
bool UpdateShifts(uint8_t code, bool release, bool extended) {
    uint8_t flags = PeekByte(BiosShiftFlags);
    uint8_t bit = 0;
    switch (code) {
    case 0x2A: bit = ShiftLeft; break;
    case 0x36: bit = ShiftRight; break;
    case 0x1D: bit = ShiftCtrl; break;
    case 0x38: bit = ShiftAlt; break;
    default: break;
    }
    if (bit) {
        // The keyboard wraps some extended keys in E0-prefixed Shift codes. They are swallowed
        // here, or they would change the state of the real Shift keys.
        if (extended && (code == 0x2A || code == 0x36)) return true; // the fake shifts
        flags = release ? static_cast<uint8_t>(flags & ~bit) : static_cast<uint8_t>(flags | bit);
        PokeByte(BiosShiftFlags, flags);
        return true;
    }
    uint8_t toggle = 0;
    if (code == 0x3A) toggle = ShiftCaps;
    if (code == 0x45) toggle = ShiftNum;
    if (code == 0x46) toggle = ShiftScroll;
    if (!toggle) return false;
    // A lock key's release is consumed too, but changes nothing.
    if (!release) PokeByte(BiosShiftFlags, static_cast<uint8_t>(flags ^ toggle));
    return true;
}

// A line on the slave also occupies the master's cascade input, so both controllers need the
// acknowledgement.
void DefaultHardwareHandler() {
    PortOut(PicSlaveCommand, 0x20);
    SendEndOfInterrupt();
}

void DefaultMasterHandler() { SendEndOfInterrupt(); }

void IgnoredInterrupt() {}

} // namespace

void BiosTimerHandler() {
    uint32_t ticks = PeekDword(BiosTickCount) + 1;
    // The count runs from 0 to TicksPerDay - 1; the flag records that a day has passed.
    if (ticks >= TicksPerDay) {
        ticks = 0;
        PokeByte(BiosMidnightFlag, 1);
    }
    PokeDword(BiosTickCount, ticks);
    SendEndOfInterrupt();
}

// Runs once per byte, so an extended key takes two interrupts and the prefix has to be remembered
// in memory between them. Every path ends with the acknowledgement, without which the controller
// would hold back the next key.
void BiosKeyboardHandler() {
    const uint8_t byte = PortIn(KeyboardDataPort);
    uint8_t status = PeekByte(BiosKeyboardStatus3);
    if (byte == 0xE0) {
        PokeByte(BiosKeyboardStatus3, static_cast<uint8_t>(status | E0Seen));
        SendEndOfInterrupt();
        return;
    }
    const bool extended = (status & E0Seen) != 0;
    // The prefix counts for one byte only.
    PokeByte(BiosKeyboardStatus3, static_cast<uint8_t>(status & ~E0Seen));
    const uint8_t code = byte & 0x7F;
    const bool release = (byte & 0x80) != 0;
    // UpdateShifts comes first because it must see releases as well; KeyWord then reads the flags
    // it left.
    if (!UpdateShifts(code, release, extended) && !release) {
        if (const uint16_t word = KeyWord(code, extended, PeekByte(BiosShiftFlags))) PutKey(word);
    }
    SendEndOfInterrupt();
}

void InstallBios() {
    // From general to specific: each later assignment replaces the default set before it.
    for (int v = 0; v < 256; ++v) SetInterruptVector(static_cast<uint8_t>(v), IgnoredInterrupt);
    for (int v = 0x08; v <= 0x0F; ++v) SetInterruptVector(static_cast<uint8_t>(v), DefaultMasterHandler);
    for (int v = 0x70; v <= 0x77; ++v) SetInterruptVector(static_cast<uint8_t>(v), DefaultHardwareHandler);
    SetInterruptVector(0x08, BiosTimerHandler);
    SetInterruptVector(0x09, BiosKeyboardHandler);
    PokeWord(BiosKeyboardHead, BiosKeyboardBufferStart);
    PokeWord(BiosKeyboardTail, BiosKeyboardBufferStart);
    // These two words publish the ring's bounds in memory; the code here wraps by the constants
    // instead.
    PokeWord(0x480, BiosKeyboardBufferStart);
    PokeWord(0x482, BiosKeyboardBufferEnd);
    PokeByte(BiosShiftFlags, ShiftNum);
    // 64 bits, because the product with the clock rate below exceeds 32.
    const int64_t ms = Machine.settings.timeOfDayMs % (24 * 3600 * 1000);
    // The day's last 0.07 s would round to a count the timer handler never leaves: it is
    // already the next day's first tick.
    PokeDword(BiosTickCount, static_cast<uint32_t>(ms * PitClockHz / (65536LL * 1000) % TicksPerDay));
    PokeByte(0x449, 0x03);
}

// Functions not handled here leave the registers as they were.
void VideoBios(Registers& r) {
    if (r.ah() == 0x00) {
        // Bit 7 of a mode number asks to keep the video memory; it is dropped, so 0x93 sets mode
        // 0x13.
        BiosSetVideoMode(r.al() & 0x7F);
    } else if (r.ax == 0x1A00 && Machine.settings.displayCode >= 0) {
        // AL = 0x1A tells the caller that the function exists. With a negative displayCode the
        // registers stay untouched, as on a BIOS without it.
        r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | 0x1A);
        r.bx = static_cast<uint16_t>(Machine.settings.displayCode & 0xFF);
    }
}

void BiosSetVideoMode(uint8_t mode) {
    if (mode != 0x03) EndConsoleLine(); // the text screen goes, and with it a line left open
    PokeByte(0x449, mode);
    SetVideoMode(mode);
}

// Only looks: the head stays, so the same key is reported until BiosReadKey takes it. When the
// ring is empty, *key is not written.
bool BiosKeyPressed(uint16_t* key) {
    AdvanceBy(PortAccessNs); // the service call lets time and interrupts move on
    const uint16_t head = PeekWord(BiosKeyboardHead);
    if (head == PeekWord(BiosKeyboardTail)) return false;
    if (key) *key = PeekWord(BiosDataArea + head);
    return true;
}

// Blocks until the keyboard handler has moved the tail. With interrupts off that could not happen,
// so they are enabled for the wait and the caller's state is restored at the end.
uint16_t BiosReadKey() {
    const bool wasEnabled = Machine.interruptsEnabled;
    EnableInterrupts(); // the service waits with interrupts on
    while (PeekWord(BiosKeyboardHead) == PeekWord(BiosKeyboardTail)) WaitForInterrupt();
    const uint16_t head = PeekWord(BiosKeyboardHead);
    const uint16_t word = PeekWord(BiosDataArea + head);
    uint16_t next = static_cast<uint16_t>(head + 2);
    if (next >= BiosKeyboardBufferEnd) next = BiosKeyboardBufferStart;
    PokeWord(BiosKeyboardHead, next);
    if (!wasEnabled) DisableInterrupts();
    return word;
}

uint32_t BiosGetTickCount() {
    AdvanceBy(PortAccessNs);
    return PeekDword(BiosTickCount);
}

DosTime DosGetTime() {
    const uint64_t ticks = BiosGetTickCount();
    // Needs 64 bits: late in the day the product is about 10^13. As an example of the split below,
    // 4523456 hundredths give 12:33:54.56.
    const uint64_t centis = ticks * 65536 * 100 / PitClockHz;
    DosTime t;
    t.hour = static_cast<uint8_t>(centis / 360000 % 24);
    t.minute = static_cast<uint8_t>(centis / 6000 % 60);
    t.second = static_cast<uint8_t>(centis / 100 % 60);
    t.hundredths = static_cast<uint8_t>(centis % 100);
    return t;
}
