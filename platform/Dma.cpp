/*
 * Models a four-channel DMA controller: port writes program the channels, and a device then pulls
 * its bytes from memory through DmaReadBytes. All of it works on the shared Dma state. Addresses
 * and counts pass through 8-bit ports in two halves, so a program resets the flip-flop before it
 * writes a pair, and unmasks the channel before the device asks for data.
 */
#include "platform/Dma.h"

#include "platform/Memory.h"
#include "platform/PortBus.h"

namespace {

constexpr uint8_t ModeAutoInit = 0x10;
constexpr uint8_t ModeDecrement = 0x20;
constexpr uint8_t TransferTypeShift = 2;

// The channel must be 0..3; callers mask it first.
uint8_t& PageOf(uint8_t channel) { return Dma.pageRegisters[DmaPagePorts[channel] - DmaFirstPagePort]; }

// Registers take and give their low byte, then their high byte, as the flip-flop selects.
uint8_t NextHalf(uint16_t value) {
    // One flip-flop serves all channels, reads and writes alike, so a single odd access swaps the
    // halves of whatever follows.
    const bool high = Dma.flipFlopHigh;
    Dma.flipFlopHigh = !high;
    return static_cast<uint8_t>(high ? value >> 8 : value);
}

uint16_t WithHalf(uint16_t value, uint8_t byte) {
    const bool high = Dma.flipFlopHigh;
    Dma.flipFlopHigh = !high;
    return high ? static_cast<uint16_t>((value & 0x00FF) | (byte << 8))
                : static_cast<uint16_t>((value & 0xFF00) | byte);
}

// Even ports hold addresses, odd ones counts: port 5 is channel 2's count. Each half goes into the
// base value and the whole is copied to the current one, so even one byte written discards the
// transfer's progress.
void WriteChannelRegister(uint16_t port, uint8_t value) {
    DmaChannel& c = Dma.channels[port >> 1];
    if (port & 1) c.baseCount = c.currentCount = WithHalf(c.baseCount, value);
    else c.baseAddress = c.currentAddress = WithHalf(c.baseAddress, value);
}

void WriteControl(uint16_t port, uint8_t value) {
    switch (port) {
    // Bits 0-1 select the channel and bit 2 masks it: 5 masks channel 1, 1 unmasks it.
    case DmaSingleMaskPort: Dma.channels[value & 3].masked = (value & 4) != 0; break;
    case DmaModePort: Dma.channels[value & 3].mode = value; break;
    case DmaFlipFlopPort: Dma.flipFlopHigh = false; break;
    case DmaMasterClearPort:
        for (DmaChannel& c : Dma.channels) c.masked = true;
        Dma.flipFlopHigh = false;
        Dma.status = 0;
        break;
    case DmaClearMasksPort:
        for (DmaChannel& c : Dma.channels) c.masked = false;
        break;
    case DmaAllMasksPort:
        for (int i = 0; i < 4; ++i) Dma.channels[i].masked = (value >> i) & 1;
        break;
    default: break; // command and request registers: nothing to model
    }
}

uint8_t ReadPort(uint16_t port) {
    if (port >= DmaFirstPagePort) return Dma.pageRegisters[port - DmaFirstPagePort];
    if (port < DmaStatusPort) {
        const DmaChannel& c = Dma.channels[port >> 1];
        return NextHalf((port & 1) ? c.currentCount : c.currentAddress);
    }
    if (port == DmaStatusPort) {
        const uint8_t status = Dma.status;
        // Reading clears the terminal-count bits, so each is reported once.
        Dma.status &= 0xF0;
        return status;
    }
    return 0xFF;
}

void WritePort(uint16_t port, uint8_t value) {
    if (port >= DmaFirstPagePort) Dma.pageRegisters[port - DmaFirstPagePort] = value;
    else if (port < DmaStatusPort) WriteChannelRegister(port, value);
    else WriteControl(port, value);
}

} // namespace

void AttachDma() {
    AttachPorts(0x00, DmaAllMasksPort, ReadPort, WritePort);
    AttachPorts(DmaFirstPagePort, DmaLastPagePort, ReadPort, WritePort);
}

// Returns fewer bytes than wanted when the block ends without auto-init, and none when the channel
// is masked or not set to read from memory.
std::vector<uint8_t> DmaReadBytes(uint8_t channel, uint32_t wanted) {
    std::vector<uint8_t> bytes;
    DmaChannel& c = Dma.channels[channel & 3];
    if (c.masked || ((c.mode >> TransferTypeShift) & 3) != DmaTransferRead) return bytes;
    // The page never changes during a transfer; the 16-bit address wraps within its 64 KB, from
    // 0x1FFFF to 0x10000.
    const uint32_t page = uint32_t{PageOf(channel & 3)} << 16;
    bytes.reserve(wanted);
    while (bytes.size() < wanted && !c.masked) {
        bytes.push_back(PeekByte(page | c.currentAddress));
        c.currentAddress =
            static_cast<uint16_t>((c.mode & ModeDecrement) ? c.currentAddress - 1 : c.currentAddress + 1);
        // The count is one less than the number of bytes: 2 moves three, and the last step leaves
        // 0xFFFF.
        if (c.currentCount-- != 0) continue;
        Dma.status |= static_cast<uint8_t>(1u << (channel & 3)); // terminal count
        // Auto-init reloads and carries on in the same call: with a base count of 3, ten wanted
        // bytes come as 4 + 4 + 2.
        if (c.mode & ModeAutoInit) {
            c.currentAddress = c.baseAddress;
            c.currentCount = c.baseCount;
        } else {
            // Masking ends the loop and keeps later calls empty until the program unmasks the
            // channel.
            c.masked = true;
        }
    }
    return bytes;
}
