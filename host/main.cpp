#include <cstdio>
#include <string>
#include <vector>

#include "host/WindowHost.h"
#include "launcher/Launch.h"
#include "launcher/Options.h"

namespace {

constexpr int UsageExitCode = 64;

int Refuse(const std::string& reason) {
    std::fprintf(stderr, "pibbets: %s\n%s", reason.c_str(), UsageText().c_str());
    return UsageExitCode;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.error.empty()) return Refuse(parsed.error);
    const Options& options = parsed.options;
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options.verify) return VerifyReplays(options);
    const bool interactive = !options.headless;
    PlanResult prepared = PrepareRun(options, interactive);
    if (!prepared.error.empty()) return Refuse(prepared.error);
    if (options.version) {
        std::printf("pibbets %s\ndata: %s\n", PIBBETS_VERSION, prepared.plan.settings.dataDir.c_str());
        return 0;
    }
    if (options.headless) return RunGame(prepared.plan, nullptr);
    return RunInWindow(prepared.plan, RunGame);
}
