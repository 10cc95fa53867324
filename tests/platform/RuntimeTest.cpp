/*
 * Runs small programs through RunProgram to check the chain of exit steps, the exit code and the
 * notice, then checks the random generator and its seeding. The exit steps and one program write
 * to Trace, so the order of running can be read from it.
 */
#include "platform/Runtime.h"

#include <string>

#include "Fixture.h"

namespace {

std::string Trace;
ExitStep SavedA = nullptr;
ExitStep SavedB = nullptr;

// Puts back the step that was registered before it, so that the chain moves on to that one.
void StepA() {
    Runtime.exitProc = SavedA;
    Trace += "A";
}
void StepB() {
    Runtime.exitProc = SavedB;
    Trace += "B";
}

void Register() {
    SavedA = Runtime.exitProc;
    Runtime.exitProc = StepA;
    SavedB = Runtime.exitProc;
    Runtime.exitProc = StepB;
}

class RuntimeTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        Trace.clear();
    }
};

TEST_F(RuntimeTest, ExitStepsRunLastRegisteredFirstHoweverTheProgramEnds) {
    struct Case {
        void (*program)();
        int exitCode;
        bool notice;
    };
    const Case cases[] = {
        {[] {
             Register();
             Trace += "main";
         },
         0, false},
        {[] {
             Register();
             Halt(3);
         },
         3, false},
        {[] {
             Register();
             RunError(106);
         },
         106, true},
    };
    for (const Case& c : cases) {
        ResetMachine();
        Trace.clear();
        testing::internal::CaptureStdout();
        EXPECT_EQ(RunProgram(c.program), c.exitCode);
        const std::string out = testing::internal::GetCapturedStdout();
        // Only the tail is compared, because the first program puts main in front of it.
        EXPECT_EQ(Trace.substr(Trace.size() - 2), "BA");
        EXPECT_EQ(out, c.notice ? "Runtime error " + std::to_string(c.exitCode) + " at 0000:0000.\n" : "");
    }
}

TEST_F(RuntimeTest, RandomFollowsTheRunTimesGenerator) {
    Runtime.randSeed = 0;
    EXPECT_EQ(Random(100), 0); // seed 1
    EXPECT_EQ(Runtime.randSeed, 1u);
    // The seed becomes 1 * 134775813 + 1, and the result is seed * 65535 / 2^32, about 2056.5,
    // rounded down.
    EXPECT_EQ(Random(65535), 2056); // seed 134775814
    EXPECT_EQ(Runtime.randSeed, 134775814u);
}

TEST_F(RuntimeTest, RandomizeTakesTheTimeOfDay) {
    Boot(MachineSettings{.timeOfDayMs = ((13 * 60 + 45) * 60 + 10) * 1000});
    Randomize();
    // Hour 13 is 0x0D and minute 45 is 0x2D.
    EXPECT_EQ(Runtime.randSeed & 0xFFFF, 0x0D2Du);
    EXPECT_EQ(Runtime.randSeed >> 24, 9u); // the tick count's 55 ms steps put 13:45:10 at 09.9x
}

} // namespace
