// The player's settings file of any contents, read from a file as at every start: each
// problem names one line of the file, in order, and the command line still goes over what
// the good lines gave.
#include <algorithm>

#include "FuzzRig.h"
#include "launcher/Options.h"
#include "launcher/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FreshMachine();
    const auto path = RigSettings().saveDir / "pibbets.conf";
    WriteRigFile(path, Bytes(data, data + size));
    Options options;
    const std::vector<SettingsProblem> problems = ApplySettingsFile(path, options);
    const auto lines = std::count(data, data + size, '\n') + 1;
    int last = 0;
    for (const SettingsProblem& p : problems) {
        Require(p.line > last && p.line <= lines, "each problem names a line of the file, in order");
        Require(!p.reason.empty(), "each problem says what is wrong");
        last = p.line;
    }
    // The settings file takes no option that needs another one beside it.
    Require(ParseCommandLine({"--version"}, options).error.empty(), "the command line goes over the settings file");
    return 0;
}
