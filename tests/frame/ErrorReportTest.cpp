/*
 * Checks the texts for run-time error numbers and when a program's end prints them. Two tests ask
 * RunTimeErrorMessage directly, one of them with a heap set up first, since that text carries a
 * size. The last runs small programs through RunProgram and compares both their output and the
 * machine time they took.
 */
#include <string>

#include "Fixture.h"
#include "frame/Frame.h"
#include "platform/Heap.h"
#include "platform/Runtime.h"
#include "platform/StartState.h"

namespace {

using ErrorReportTest = MachineTest;

TEST_F(ErrorReportTest, MessagesByNumber) {
    struct Case {
        int number;
        std::string message;
    };
    const std::string unknown = "\x2E\xF9\xFA\x2D Unknown Error \x2D\xFA\xF9\x2E";
    // 153 and 155 lie on either side of the known 154.
    for (const Case& c : {Case{2, "File not found"}, Case{106, "Invalid numeric format"},
                          Case{154, "CRC error in data"}, Case{216, "General Protection fault"}, Case{7, unknown},
                          Case{153, unknown}, Case{155, unknown}, Case{0, unknown}}) {
        EXPECT_EQ(RunTimeErrorMessage(c.number), c.message) << c.number;
    }
    EXPECT_EQ(unknown.size(), 23u);
}

TEST_F(ErrorReportTest, OutOfMemoryNamesTheLargestFreeBlock) {
    Boot(MachineSettings{.heapKb = 64});
    // Taking 53192 of the heap's 65536 bytes leaves one block of 12344.
    GetMem(65536 - 12344);
    EXPECT_EQ(RunTimeErrorMessage(19), "Out of Memory (12344) Free");
}

TEST_F(ErrorReportTest, ReportIsPrintedAfterARunTimeErrorOnly) {
    struct Case {
        void (*program)();
        std::string output;
    };
    const Case cases[] = {
        {[] { ErrorReportStartup(); }, ""},
        {[] {
             ErrorReportStartup();
             Halt(1);
         },
         ""},
        {[] {
             ErrorReportStartup();
             RunError(2);
         },
         "Error (2) found: File not found\nRuntime error 2 at 0000:0000.\n"},
    };
    for (const Case& c : cases) {
        ResetMachine();
        ResetProgramState();
        testing::internal::CaptureStdout();
        const int64_t start = MachineTimeNs();
        RunProgram(c.program);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        // This works both ways: a case with output must take at least a second, one without must
        // take less.
        EXPECT_EQ(MachineTimeNs() - start >= NsPerSecond, !c.output.empty()); // the one-second pause
    }
}

} // namespace
