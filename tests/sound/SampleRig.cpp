/*
 * Rebuilds the sound card's DMA transfers from the log of port writes. It replays the writes in
 * order, keeping the channel's address, count and page as they are programmed, and gathers DSP
 * bytes until a command is complete; each output command then records one transfer. State is kept
 * from one transfer to the next, so a time constant sent once also counts for the blocks after it.
 */
#include "sound/SampleRig.h"

#include <array>
#include <type_traits>
#include <utility>

std::vector<Transfer> SampleRig::Transfers() const {
    const SoundCardRecord& card = SoundConfig.SoundCard;
    const std::array<uint16_t, 4> pagePorts{0x87, 0x83, 0x81, 0x82};
    const auto addressPort = static_cast<uint16_t>(2 * card.dmaChannel);
    std::vector<Transfer> transfers;
    Transfer now;
    std::vector<uint8_t> dsp;
    bool addressHigh = false, countHigh = false; // the flip-flop, cleared before each programming
    // Replaces one byte and keeps the other bits, so the page above the 16-bit address survives.
    const auto setByte = [](auto& value, bool high, uint8_t byte) {
        value = static_cast<std::remove_reference_t<decltype(value)>>(high ? (value & ~0xFF00u) | (byte << 8)
                                                                           : (value & ~0xFFu) | byte);
    };
    for (const PortWrite& w : PortWrites) {
        if (w.port == 0x0C) addressHigh = countHigh = false;
        if (w.port == addressPort) setByte(now.address, std::exchange(addressHigh, !addressHigh), w.value);
        if (w.port == addressPort + 1) setByte(now.count, std::exchange(countHigh, !countHigh), w.value);
        if (w.port == pagePorts[card.dmaChannel]) now.address = (now.address & 0xFFFF) | (uint32_t{w.value} << 16);
        if (w.port != card.writePort) continue;
        dsp.push_back(w.value);
        if (dsp.size() == 2 && dsp[0] == 0x40) now.timeConstant = w.value;
        const bool output = dsp[0] == 0x14 || dsp[0] == 0x74 || dsp[0] == 0x76 || dsp[0] == 0x16;
        if (output && dsp.size() == 3) {
            EXPECT_EQ(dsp[1] | (dsp[2] << 8), now.count) << "the DSP's length is the DMA count";
            now.command = dsp[0];
            transfers.push_back(now);
        }
        // A command is dropped once its arguments are in: 0x14 takes two, so the third byte ends
        // it.
        const size_t args = dsp[0] == 0x40 ? 1 : (output || dsp[0] == 0x80) ? 2 : 0;
        if (dsp.size() > args) dsp.clear();
    }
    return transfers;
}
