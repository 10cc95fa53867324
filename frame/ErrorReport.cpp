// The line printed when the program stops on a run-time error.
#include <algorithm>
#include <iterator>
#include <string>

#include "frame/Frame.h"
#include "platform/Heap.h"
#include "platform/Machine.h"
#include "platform/Runtime.h"
#include "video/Video.h"

namespace {

// Pairs an error number with its text. The lookup runs from the front and stops at the first
// match, so gaps in the numbers do no harm, and a second entry for the same number would not be
// seen.
struct ErrorMessage {
    int number;
    const char* text;
};

// Number 19 has no entry because RunTimeErrorMessage answers it before it looks here.
constexpr ErrorMessage Messages[] = {
    {1, "Invalid function number"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {18, "No more files"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk is write-protected"},
    {151, "Bad drive request struct length"},
    {152, "Drive not ready"},
    {154, "CRC error in data"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Sector Not Found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {200, "Division by zero"},
    {201, "Range check error"},
    {202, "Stack overflow error"},
    {203, "Heap overflow error"},
    {204, "Invalid pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Invalid floating point operation"},
    {208, "Overlay manager not installed"},
    {209, "Overlay file read error"},
    {210, "Object not initialized"},
    {211, "Call to abstract method"},
    {212, "Stream registration error"},
    {213, "Collection index out of range"},
    {214, "Collection overflow error"},
    {215, "Arithmetic overflow error"},
    {216, "General Protection fault"},
};

// Code page 437: a small bullet and a middle dot on each side.
constexpr char UnknownError[] = "\x2E\xF9\xFA\x2D\x20Unknown Error\x20\x2D\xFA\xF9\x2E";

} // namespace

std::string RunTimeErrorMessage(int errorNumber) {
    if (errorNumber == 19) return "Out of Memory (" + std::to_string(MaxAvail()) + ") Free";
    const auto* found = std::find_if(std::begin(Messages), std::end(Messages),
                                     [errorNumber](const ErrorMessage& m) { return m.number == errorNumber; });
    // The array's size less one leaves out the closing NUL.
    if (found == std::end(Messages)) return std::string(UnknownError, sizeof UnknownError - 1);
    return found->text;
}

// Puts ReportRunTimeError at the front of the exit chain and keeps the step that was there. It
// must run once per program state: a second call would save ReportRunTimeError as its own
// predecessor and lose the earlier step.
void ErrorReportStartup() {
    Frame.SavedExitStep = Runtime.exitProc;
    Runtime.exitProc = ReportRunTimeError;
}

void ReportRunTimeError() {
    // The saved step goes back before the early return, so the exit chain is the same afterwards
    // with or without an error.
    Runtime.exitProc = Frame.SavedExitStep;
    if (!Runtime.errorAddressSet) return;
    EnterTextMode();
    // The number prints as a signed 16-bit value, so 65535 shows as -1, while the lookup below
    // takes the code without that cast.
    Write("Error (" + std::to_string(static_cast<int16_t>(Runtime.exitCode)) + ") found: ");
    WriteLn(RunTimeErrorMessage(Runtime.exitCode));
    Delay(1000);
}
