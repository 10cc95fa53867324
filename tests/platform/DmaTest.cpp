/*
 * Programs DMA channel 1 through its ports and checks which bytes a device then gets from
 * DmaReadBytes. Program sets up a transfer, and the tests look at page wrap, terminal count,
 * register read-back, auto-initialise and masking.
 */
#include "platform/Dma.h"

#include "Fixture.h"
#include "platform/Memory.h"
#include "platform/PortBus.h"

namespace {

using DmaTest = MachineTest;

// Channel 1, single transfer, read from memory, as a sound driver programs it.
void Program(uint8_t mode, uint16_t address, uint16_t count, uint8_t page) {
    // The channel stays masked while its registers change: 0x05 sets the mask of channel 1 and
    // 0x01 at the end clears it. Clearing the flip-flop makes the next byte written to 0x02 the
    // low one.
    PortOut(DmaSingleMaskPort, 0x05);
    PortOut(DmaFlipFlopPort, 0);
    PortOut(DmaModePort, mode);
    PortOut(0x02, static_cast<uint8_t>(address));
    PortOut(0x02, static_cast<uint8_t>(address >> 8));
    PortOut(0x03, static_cast<uint8_t>(count));
    PortOut(0x03, static_cast<uint8_t>(count >> 8));
    PortOut(0x83, page);
    PortOut(DmaSingleMaskPort, 0x01);
}

TEST_F(DmaTest, TransferWrapsInsideItsPageAndMasksTheChannelAtTerminalCount) {
    for (uint32_t i = 0; i < 4; ++i) {
        PokeByte(0x2FFFE + i, static_cast<uint8_t>(0x10 + i)); // the bytes after the page
        PokeByte(0x20000 + i, static_cast<uint8_t>(0x20 + i)); // and its first bytes
    }
    // The count register holds one less than the length, so 3 means four bytes: 0x2FFFE, 0x2FFFF,
    // then 0x20000 and 0x20001.
    Program(0x49, 0xFFFE, 3, 2);
    EXPECT_EQ(DmaReadBytes(1, 10), (std::vector<uint8_t>{0x10, 0x11, 0x20, 0x21}));
    EXPECT_TRUE(Dma.channels[1].masked);
    EXPECT_EQ(PortIn(DmaStatusPort) & 0x0F, 0x02);
    EXPECT_EQ(PortIn(DmaStatusPort) & 0x0F, 0x00); // reading cleared it
    EXPECT_TRUE(DmaReadBytes(1, 1).empty());
}

TEST_F(DmaTest, RegistersReadBackThroughTheFlipFlopAndCountDown) {
    Program(0x49, 0x1234, 0x0100, 5);
    EXPECT_EQ(DmaReadBytes(1, 0x10).size(), 0x10u);
    PortOut(DmaFlipFlopPort, 0);
    // After 16 bytes the address is 0x1234 + 0x10 = 0x1244 and the count 0x100 - 0x10 = 0xF0.
    EXPECT_EQ(PortIn(0x02), 0x44);
    EXPECT_EQ(PortIn(0x02), 0x12);
    EXPECT_EQ(PortIn(0x03), 0xF0);
    EXPECT_EQ(PortIn(0x03), 0x00);
    EXPECT_EQ(PortIn(0x83), 5);
}

TEST_F(DmaTest, AutoInitialiseReloadsAndOtherModesOrMasksGiveNothing) {
    PokeByte(0x10000, 1);
    PokeByte(0x10001, 2);
    Program(0x59, 0x0000, 1, 1); // auto-initialise
    EXPECT_EQ(DmaReadBytes(1, 5), (std::vector<uint8_t>{1, 2, 1, 2, 1}));
    Program(0x45, 0x0000, 1, 1); // write to memory: not what an output device reads
    EXPECT_TRUE(DmaReadBytes(1, 1).empty());
    Program(0x49, 0x0000, 1, 1);
    PortOut(DmaSingleMaskPort, 0x05);
    EXPECT_TRUE(DmaReadBytes(1, 1).empty());
}

} // namespace
