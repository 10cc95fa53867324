/*
 * Decodes the chunks of one animation frame out of a memory buffer and writes them straight to the
 * screen window and the colour registers. A single cursor over the buffer is handed from chunk to
 * chunk, and each decoder picks up where the one before it stopped. Decoders check that the bytes
 * they need are left before taking them, and a false result travels up through the line and chunk
 * decoders to end the frame. Whatever was drawn before that point stays on the screen.
 */
#include "anim/FrameDecoder.h"

#include <algorithm>
#include <iterator>

#include "platform/Machine.h"
#include "platform/PortBus.h"
#include "platform/Vga.h"

namespace {

constexpr uint32_t ChunkHeaderBytes = 6;
constexpr uint32_t SegmentBytes = 0x10000;

// The frame's data in the frame buffer, read front to back. Nothing is read past its end:
// the file's headers are not trusted to describe what is really there.
struct FrameData {
    uint32_t base = 0;
    uint32_t size = 0;
    uint32_t position = 0;
    // Relies on position never passing size, which holds while each read is preceded by a check.
    // Comparing the remainder also keeps a huge count from wrapping, as position + count could.
    bool Has(uint32_t count) const { return size - position >= count; }
    uint8_t Byte() { return PeekByte(base + position++); }
    uint16_t Word() {
        const uint16_t value = PeekWord(base + position);
        position += 2;
        return value;
    }
};

// Screen offsets are 16 bits in the window's segment, so a write past its end wraps inside it.
void CopyToScreen(FrameData& d, uint16_t offset, uint32_t count) {
    while (count > 0) {
        // With offset 65400 and count 320, the first span is 136 bytes and the other 184 land at
        // offset 0.
        const uint32_t span = std::min(count, SegmentBytes - offset);
        MoveMemory(d.base + d.position, VgaWindowLinear + offset, span);
        d.position += span;
        count -= span;
        offset = static_cast<uint16_t>(offset + span);
    }
}

void FillScreen(uint16_t offset, uint8_t value, uint32_t count) {
    while (count > 0) {
        const uint32_t span = std::min(count, SegmentBytes - offset);
        FillMemory(VgaWindowLinear + offset, value, span);
        count -= span;
        offset = static_cast<uint16_t>(offset + span);
    }
}

bool DecodeColours(FrameData& d) {
    if (!d.Has(2)) return false;
    uint8_t index = 0;
    for (uint16_t packets = d.Word(); packets > 0; --packets) {
        if (!d.Has(2)) return false;
        // The index carries over between packets: from 0, a skip of 2 and a count of 3 load
        // entries 2 to 4 and leave it at 5. It wraps at 256.
        index = static_cast<uint8_t>(index + d.Byte());
        const uint8_t countByte = d.Byte();
        // One byte cannot hold 256, so 0 stands for the whole table.
        const uint32_t count = countByte == 0 ? 256 : countByte;
        // Checked for the whole packet before the index is set, so a cut-off packet changes no
        // colour.
        if (!d.Has(3 * count)) return false;
        PortOut(DacWriteIndexPort, index);
        // The DAC moves on to the next entry by itself after three writes, so the index is sent
        // once per packet.
        for (uint32_t i = 0; i < 3 * count; ++i) PortOut(DacDataPort, d.Byte());
        index = static_cast<uint8_t>(index + count);
    }
    return true;
}

// Packets of (skip, size): a size of 0 or more copies that many pixels, below 0 repeats one.
bool DecodeDeltaLine(FrameData& d, uint16_t offset) {
    if (!d.Has(1)) return false;
    for (uint8_t packets = d.Byte(); packets > 0; --packets) {
        if (!d.Has(2)) return false;
        // The skip leaves pixels of the previous frame in place. A packet of size 0 only moves the
        // offset, so gaps wider than 255 pixels can be built from several packets.
        offset = static_cast<uint16_t>(offset + d.Byte());
        const auto size = static_cast<int8_t>(d.Byte());
        // Size byte 0xFD is -3 and gives 3 repeats of the one byte that follows. The negation is
        // done in int, so -128 gives 128.
        const uint32_t count = size >= 0 ? static_cast<uint32_t>(size) : static_cast<uint32_t>(-size);
        if (!d.Has(size >= 0 ? count : 1)) return false;
        if (size >= 0) CopyToScreen(d, offset, count);
        else FillScreen(offset, d.Byte(), count);
        offset = static_cast<uint16_t>(offset + count);
    }
    return true;
}

bool DecodeLineDelta(FrameData& d) {
    if (!d.Has(4)) return false;
    const uint16_t first = d.Word();
    const uint16_t lines = d.Word();
    for (uint32_t n = 0; n < lines; ++n) {
        if (!DecodeDeltaLine(d, static_cast<uint16_t>((first + n) * ScreenWidth))) return false;
    }
    return true;
}

// Packets of (size): a size of 0 or more repeats one pixel, below 0 copies that many.
bool DecodeRunLine(FrameData& d, uint16_t offset) {
    if (!d.Has(1)) return false;
    for (uint8_t packets = d.Byte(); packets > 0; --packets) {
        if (!d.Has(1)) return false;
        const auto size = static_cast<int8_t>(d.Byte());
        // The sign means the opposite of that in a delta line: 5 repeats the next byte five times,
        // while 0xFB (-5) copies five bytes.
        const uint32_t count = size >= 0 ? static_cast<uint32_t>(size) : static_cast<uint32_t>(-size);
        if (!d.Has(size >= 0 ? 1 : count)) return false;
        if (size >= 0) FillScreen(offset, d.Byte(), count);
        else CopyToScreen(d, offset, count);
        offset = static_cast<uint16_t>(offset + count);
    }
    return true;
}

bool DecodeByteRun(FrameData& d) {
    for (uint16_t y = 0; y < ScreenHeight; ++y) {
        // Each line starts at its own offset, so the length its packets add up to does not shift
        // the lines below.
        if (!DecodeRunLine(d, static_cast<uint16_t>(y * ScreenWidth))) return false;
    }
    return true;
}

bool DecodeBlack(FrameData&) {
    // Fills with colour index 0 and leaves the DAC alone; the chunk needs no data beyond its
    // header.
    FillScreen(0, 0, ScreenBytes);
    return true;
}

bool DecodeCopy(FrameData& d) {
    if (!d.Has(ScreenBytes)) return false;
    CopyToScreen(d, 0, ScreenBytes);
    return true;
}

struct ChunkDecoder {
    uint16_t type;
    bool (*decode)(FrameData& d);
};

constexpr ChunkDecoder ChunkDecoders[] = {
    {ChunkColours, DecodeColours}, {ChunkLineDelta, DecodeLineDelta}, {ChunkBlack, DecodeBlack},
    {ChunkByteRun, DecodeByteRun}, {ChunkCopy, DecodeCopy},
};

bool DecodeChunk(FrameData& d) {
    if (!d.Has(ChunkHeaderBytes)) return false;
    // Read in a separate statement because the two operands of | may be evaluated in either order,
    // which could swap the halves.
    const uint32_t sizeLow = d.Word();
    const uint32_t size = sizeLow | (uint32_t{d.Word()} << 16);
    const uint16_t type = d.Word();
    const auto known = std::find_if(std::begin(ChunkDecoders), std::end(ChunkDecoders),
                                    [type](const ChunkDecoder& c) { return c.type == type; });
    // A known type is decoded by its contents alone; the size field plays no part, and the next
    // chunk begins where the decoder stopped.
    if (known != std::end(ChunkDecoders)) return known->decode(d);
    // A chunk the player does not know is passed over by the length it gives for itself.
    if (size < ChunkHeaderBytes || !d.Has(size - ChunkHeaderBytes)) return false;
    d.position += size - ChunkHeaderBytes;
    return true;
}

} // namespace

void DecodeFrame(FarPtr data, uint16_t size, uint16_t chunks) {
    FrameData d{data.Linear(), size};
    DisableInterrupts();
    for (uint16_t i = 0; i < chunks && DecodeChunk(d); ++i) {}
    EnableInterrupts();
}
