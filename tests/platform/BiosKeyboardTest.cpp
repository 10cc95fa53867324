/*
 * Sends scan code bytes to the keyboard controller and checks what the BIOS makes of them: key
 * words, shift flags, buffer limits and delivery times, and lastly the timer tick count. Type
 * feeds the bytes and lets machine time pass, Drain then empties the BIOS buffer.
 */
#include <vector>

#include "Fixture.h"
#include "platform/Bios.h"
#include "platform/KeyboardController.h"
#include "platform/Memory.h"

namespace {

class BiosKeyboardTest : public MachineTest {
  protected:
    void Type(std::initializer_list<uint8_t> bytes) {
        // All bytes arrive at the same moment and the controller spaces them out, so time must
        // advance by one spacing more than their number before the keys can be read.
        for (uint8_t b : bytes) KbcArrive(MachineTimeNs(), b);
        AdvanceBy(int64_t(bytes.size() + 1) * KeyboardByteSpacingNs);
    }
    std::vector<uint16_t> Drain() {
        std::vector<uint16_t> keys;
        while (BiosKeyPressed()) keys.push_back(BiosReadKey());
        return keys;
    }
};

TEST_F(BiosKeyboardTest, TranslatesMakeCodesWithShiftStates) {
    Type({0x1E, 0x9E, 0x2A, 0x1E, 0x9E, 0xAA, 0x1D, 0x1E, 0x9E, 0x9D, 0x38, 0x1E, 0x9E, 0xB8, 0x39, 0xB9});
    // Scan code in the high byte, character in the low one: A alone, with Shift, Ctrl and Alt,
    // then space. Releases add no key.
    EXPECT_EQ(Drain(), (std::vector<uint16_t>{0x1E61, 0x1E41, 0x1E01, 0x1E00, 0x3920}));
    EXPECT_EQ(PeekByte(BiosShiftFlags) & (ShiftLeft | ShiftCtrl | ShiftAlt), 0);
}

TEST_F(BiosKeyboardTest, ShiftFlagsFollowBothShiftKeys) {
    Type({0x2A, 0x36});
    EXPECT_EQ(PeekByte(BiosShiftFlags) & 3, 3);
    Type({0xAA});
    EXPECT_EQ(PeekByte(BiosShiftFlags) & 3, ShiftRight);
}

TEST_F(BiosKeyboardTest, ExtendedPrefixMarksTheSeparateCursorKeys) {
    Type({0xE0, 0x48, 0xE0, 0xC8, 0x48, 0xC8, 0xE0, 0x1C});
    // The separate Up arrow carries 0xE0; the keypad's 8 gives a digit with Num Lock on.
    EXPECT_EQ(Drain(), (std::vector<uint16_t>{0x48E0, 0x4838, 0x1C0D}));
}

TEST_F(BiosKeyboardTest, BufferHoldsFifteenKeysThenDropsAndWrapsAround) {
    for (int round = 0; round < 2; ++round) {
        // Two keys more than fit. Both rounds must agree although the second starts 17 keys
        // further on in the ring.
        for (int i = 0; i < 17; ++i) Type({0x10, 0x90});
        const auto keys = Drain();
        EXPECT_EQ(keys.size(), 15u) << round;
        Type({0x11, 0x91, 0x12, 0x92});
        EXPECT_EQ(Drain(), (std::vector<uint16_t>{0x1177, 0x1265})) << round;
    }
}

TEST_F(BiosKeyboardTest, BytesArrivingTogetherAreDeliveredAMillisecondApart) {
    const int64_t t0 = MachineTimeNs();
    KbcArrive(t0, 0x1E);
    KbcArrive(t0, 0x9E);
    KbcArrive(t0, 0x30);
    AdvanceBy(1'500'000);
    // Two bytes are through after 1.5 ms, the third after 2.5 ms.
    EXPECT_EQ(KeyboardController.queue.size(), 1u);
    AdvanceBy(1'000'000);
    EXPECT_TRUE(KeyboardController.queue.empty());
    EXPECT_EQ(Drain(), (std::vector<uint16_t>{0x1E61, 0x3062}));
}

TEST_F(BiosKeyboardTest, TimerHandlerCountsTicksFromTheTimeOfDay) {
    Boot(MachineSettings{.timeOfDayMs = 3600 * 1000});
    const uint32_t start = BiosGetTickCount();
    // At about 18.2065 ticks a second, 3,600 s make 65,543 whole ticks, and 1.1 s adds 20.
    EXPECT_EQ(start, 65543u);
    AdvanceBy(NsPerSecond * 11 / 10);
    EXPECT_EQ(BiosGetTickCount() - start, 20u);
    const DosTime t = DosGetTime();
    EXPECT_EQ(t.hour, 1);
    EXPECT_EQ(t.second, 1);
}

} // namespace
