/*
 * Writes chosen patterns to the flags word and checks which bits read back, and that the machine's
 * interrupt switch follows its bit.
 */
#include "platform/Cpu.h"

#include "Fixture.h"
#include "anim/AnimationPlayer.h"

namespace {

using CpuTest = MachineTest;

TEST_F(CpuTest, FlagsBehaveAsOnA386InRealMode) {
    struct Case {
        uint16_t written;
        uint16_t read;
    };
    // Bit 1 reads as set while bits 3, 5 and 15 drop out, so 0x0228 gives 0x0202.
    for (const Case c : {Case{0x0000, 0x0002}, Case{0xFFFF, 0x7FD7}, Case{0x8000, 0x0002}, Case{0x7000, 0x7002},
                         Case{0x0228, 0x0202}}) {
        WriteFlags(c.written);
        EXPECT_EQ(ReadFlags(), c.read) << std::hex << c.written;
        EXPECT_EQ(Machine.interruptsEnabled, (c.written & FlagInterrupt) != 0) << std::hex << c.written;
    }
    DisableInterrupts();
    EXPECT_EQ(ReadFlags() & FlagInterrupt, 0);
    EXPECT_TRUE(CpuIs286OrLater());
}

} // namespace
