// The first 8237 DMA controller: channels 0-3, each with base and current address and
// count, a mode and a mask bit; the page registers give bits 16-23 of the address.
//
// Ports: 0x00-0x07 address and count of channels 0-3 (low byte, then high byte, through the
// byte flip-flop); 0x08 status (terminal count bits 0-3, cleared by reading); 0x0A single
// mask (bits 0-1 channel, bit 2 set); 0x0B mode (bits 0-1 channel, 2-3 transfer type,
// 4 auto-initialise, 5 decrement); 0x0C clear flip-flop; 0x0D master clear; 0x0E clear all
// masks; 0x0F all masks. Page registers 0x87, 0x83, 0x81, 0x82 for channels 0-3.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/StartState.h"

constexpr uint16_t DmaStatusPort = 0x08;
constexpr uint16_t DmaSingleMaskPort = 0x0A;
constexpr uint16_t DmaModePort = 0x0B;
constexpr uint16_t DmaFlipFlopPort = 0x0C;
constexpr uint16_t DmaMasterClearPort = 0x0D;
constexpr uint16_t DmaClearMasksPort = 0x0E;
constexpr uint16_t DmaAllMasksPort = 0x0F;
constexpr uint16_t DmaFirstPagePort = 0x81;
constexpr uint16_t DmaLastPagePort = 0x87;
constexpr std::array<uint16_t, 4> DmaPagePorts{0x87, 0x83, 0x81, 0x82};

constexpr uint8_t DmaTransferRead = 2; // mode bits 2-3: memory to the device

struct DmaChannel {
    uint16_t baseAddress = 0;
    uint16_t currentAddress = 0;
    uint16_t baseCount = 0;
    uint16_t currentCount = 0;
    uint8_t page = 0;
    uint8_t mode = 0;
    bool masked = true;
    bool operator==(const DmaChannel&) const = default;
};

struct DmaState {
    std::array<DmaChannel, 4> channels{};
    std::array<uint8_t, 7> pageRegisters{}; // ports 0x81..0x87
    bool flipFlopHigh = false;
    uint8_t status = 0;
    bool operator==(const DmaState&) const = default;
};

inline DmaState Dma;
inline RegisteredState DmaStart{PlainState<Dma>("Dma", StateOwner::Machine)};

void AttachDma();

// A device on `channel` asks for up to `wanted` bytes from memory. The controller hands
// them over as it would one per request: from page:address, the address stepping inside
// its 64 KB page, until the count runs out (terminal count: the channel is masked, or
// reloaded when auto-initialising). A masked channel or one not set to read gives nothing.
std::vector<uint8_t> DmaReadBytes(uint8_t channel, uint32_t wanted);
