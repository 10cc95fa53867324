#include "video/Pictures.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/Files.h"
#include "platform/Runtime.h"
#include "platform/Vga.h"

namespace {

constexpr uint16_t HeaderBytes = 128;
constexpr uint16_t BlockBytes = 2048;
constexpr uint16_t TailBytes = 769;
constexpr uint8_t PcxManufacturer = 10;
constexpr uint8_t PaletteMarker = 12;

int16_t HeaderWord(const uint8_t* header, int at) { return static_cast<int16_t>(header[at] | (header[at + 1] << 8)); }

// One pass over the pixel data, straight onto the page. Pixels off the page are decoded
// and dropped.
struct Decoder {
    uint8_t* page = nullptr;
    int32_t x = 0;
    int16_t width = 0;  // 16-bit as the header gives it
    int32_t rowEnd = 0; // y + height
    bool overlay = false;
    int32_t row = 0;
    int16_t col = 0;     // 16-bit: a run that crosses a line end wraps it, as the game's does
    uint8_t pending = 0; // a run's count, waiting for its value byte

    bool Done() const { return row >= rowEnd; }

    void Put(uint8_t value, int32_t count) {
        if ((overlay && value == 0) || row < 0 || row >= ScreenHeight) return;
        const int32_t from = std::max<int32_t>(x + col, 0);
        const int32_t to = std::min<int32_t>(x + col + count, ScreenWidth);
        if (from < to) std::memset(page + row * ScreenWidth + from, value, static_cast<size_t>(to - from));
    }

    void PutOne(uint8_t value) {
        const int32_t at = x + col;
        if ((overlay && value == 0) || static_cast<uint32_t>(row) >= ScreenHeight ||
            static_cast<uint32_t>(at) >= ScreenWidth)
            return;
        page[row * ScreenWidth + at] = value;
    }

    void Take(uint8_t byte) {
        if (pending > 0) {
            Put(byte, pending);
            col = static_cast<int16_t>(col + pending);
            pending = 0;
        } else if (byte >= 0xC0) {
            pending = byte & 0x3F; // a count of 0 is skipped
        } else {
            PutOne(byte);
            col = static_cast<int16_t>(col + 1);
        }
        if (col == width) {
            col = 0;
            ++row;
        }
    }

    // Takes the bytes of one block while rows are left. Works on a local copy, which the
    // page stores cannot alias, so the cursor stays in registers.
    void Feed(const uint8_t* bytes, uint16_t count) {
        Decoder local = *this;
        for (uint16_t i = 0; i < count && !local.Done(); ++i) local.Take(bytes[i]);
        *this = local;
    }
};

void ReadPalette(FileVar& f, Palette& palette) {
    std::array<uint8_t, TailBytes> tail{};
    Seek(f, FileSize(f) - TailBytes);
    BlockRead(f, tail.data(), TailBytes);
    const int shift = tail[0] == PaletteMarker ? 2 : 0; // 8-bit values to the DAC's 6 bits
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(tail[i + 1] >> shift);
}

// Reads from a file opened with checking on; every failure from here on is a run-time error.
void ReadPicture(FileVar& f, int16_t x, int16_t y, Palette& palette, PageHandle page, bool overlay) {
    uint8_t header[HeaderBytes];
    BlockRead(f, header, HeaderBytes);
    if (header[0] != PcxManufacturer || header[3] != 8) {
        Close(f);
        return;
    }
    Decoder decoder;
    decoder.page = MemoryAt(PageAddress(page));
    decoder.x = x;
    decoder.width = static_cast<int16_t>(HeaderWord(header, 8) - HeaderWord(header, 4) + 1);
    decoder.rowEnd = y + static_cast<int16_t>(HeaderWord(header, 10) - HeaderWord(header, 6) + 1);
    decoder.overlay = overlay;
    decoder.row = y;
    std::array<uint8_t, BlockBytes> block;
    uint16_t got = 0;
    while (!decoder.Done()) {
        BlockRead(f, block.data(), BlockBytes, &got);
        if (got == 0) break;
        decoder.Feed(block.data(), got);
    }
    ReadPalette(f, palette);
    Close(f);
}

void OpenAndReadPicture(int16_t x, int16_t y, const std::string& name, Palette& palette, PageHandle page,
                        bool overlay) {
    FileVar f;
    Assign(f, name);
    SetIoChecking(false);
    Reset(f, 1);
    const bool opened = IOResult() == 0;
    SetIoChecking(true);
    if (opened) ReadPicture(f, x, y, palette, page, overlay);
}

// Reads from a file opened (or failed to open) with checking off, then closes it.
void ReadPaletteRecord(FileVar& f, Palette& palette) {
    BlockRead(f, palette.data(), 1);
    Close(f);
    if (IOResult() != 0) Write("\a");
    SetIoChecking(true);
}

} // namespace

void LoadPicture(int16_t x, int16_t y, const std::string& name, Palette& palette, PageHandle page) {
    OpenAndReadPicture(x, y, name, palette, page, false);
}

void OverlayPicture(int16_t x, int16_t y, const std::string& name, Palette& palette, PageHandle page) {
    OpenAndReadPicture(x, y, name, palette, page, true);
}

void LoadPaletteFile(const std::string& name, Palette& palette) {
    SetIoChecking(false);
    FileVar f;
    Assign(f, name);
    Reset(f, static_cast<uint16_t>(palette.size()));
    ReadPaletteRecord(f, palette);
}

void ReadPictureBytes(const std::vector<uint8_t>& file, int16_t x, int16_t y, Palette& palette, PageHandle page,
                      bool overlay) {
    FileVar f;
    OpenBytes(f, file, 1);
    ReadPicture(f, x, y, palette, page, overlay);
}

void ReadPaletteBytes(const std::vector<uint8_t>& file, Palette& palette) {
    SetIoChecking(false);
    FileVar f;
    OpenBytes(f, file, static_cast<uint16_t>(palette.size()));
    ReadPaletteRecord(f, palette);
}
