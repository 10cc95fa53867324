// The command line: arguments separated by NUL bytes. A good one gives options inside
// their documented ranges; a bad one gives a reason.
#include <string>

#include "FuzzRig.h"
#include "launcher/Options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back().push_back(static_cast<char>(data[i]));
    }
    if (size == 0) args.clear();
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.error.empty()) return 0;
    const Options& o = parsed.options;
    Require(!o.level || (*o.level >= 1 && *o.level <= 25), "--level is 1 to 25");
    Require(!o.difficulty || (*o.difficulty >= 0 && *o.difficulty <= 2), "--difficulty is 0 to 2");
    Require(!o.runForSeconds || (*o.runForSeconds >= 0 && *o.runForSeconds <= 1e7), "--run-for is in range");
    for (const double t : o.captureAt) Require(t >= 0 && t <= 1e7, "--capture-at is in range");
    Require(!o.timeOfDayMs || (*o.timeOfDayMs >= 0 && *o.timeOfDayMs < 24 * 3600 * 1000), "--time-of-day is in a day");
    return 0;
}
