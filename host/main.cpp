#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/WindowHost.h"
#include "host/menu/MenuTexts.h"
#include "launcher/DataCheck.h"
#include "launcher/DataFolder.h"
#include "launcher/ErrorLine.h"
#include "launcher/Launch.h"
#include "launcher/Options.h"
#include "launcher/QuitSignals.h"
#include "launcher/SettingsFile.h"
#include "launcher/Verify.h"

namespace {

constexpr int UsageExitCode = 64;
constexpr size_t MaxProblemLines = 20; // a screenful, then a count of the rest

// One line of reason and where to read more, as command-line programs answer a slip.
int Refuse(const std::string& reason) {
    ErrorLine("%s", reason.c_str());
    std::fputs("Try 'pibbets --help' for more information.\n", stderr);
    return UsageExitCode;
}

// Before the game started there is nothing to shut down: the shell's code for the signal.
int Stopped(const std::string& reason) {
    ErrorLine("%s", reason.c_str());
    return 128 + QuitSignalled;
}

// A run a signal ended has written all it holds, but is not the run asked for: a script must
// be able to tell. The game's own failure still wins.
int Finished(int exitCode) { return exitCode == 0 && QuitSignalled ? 128 + QuitSignalled : exitCode; }

// Without a settings file, nor a language on the command line, the window speaks the
// desktop's language; a headless run keeps the game's own.
void FirstStartLanguage(Options& options) {
    const auto path = SettingsFilePath();
    std::error_code ec;
    if (options.headless || !options.language.empty() || path.empty() || std::filesystem::exists(path, ec)) return;
    options.language = LanguageOfLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

// The settings file first; the command line over it.
Options StartOptions() {
    Options options;
    const auto path = SettingsFilePath();
    const std::vector<SettingsProblem> problems = ApplySettingsFile(path, options);
    for (size_t i = 0; i < problems.size() && i < MaxProblemLines; ++i) {
        const SettingsProblem& p = problems[i];
        const std::string where = p.line > 0 ? ":" + std::to_string(p.line) : "";
        ErrorLine("%s%s: %s", path.c_str(), where.c_str(), p.reason.c_str());
    }
    if (problems.size() > MaxProblemLines)
        ErrorLine("%s: %zu more bad lines not shown", path.c_str(), problems.size() - MaxProblemLines);
    return options;
}

} // namespace

int main(int argc, char** argv) {
    InstallQuitSignals();
    const std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = ParseCommandLine(args, StartOptions());
    if (!parsed.error.empty()) return Refuse(parsed.error);
    FirstStartLanguage(parsed.options);
    const Options& options = parsed.options;
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options.checkData) {
        const std::string& dir = options.checkDataDir.empty() ? options.dataDir : options.checkDataDir;
        return ReportDataCheck(dir.empty() ? DefaultDataDir() : std::filesystem::path(dir), stdout);
    }
    RemoveStaleTemporaryFolders(); // killed runs' rewinds and replays
    if (options.verify) return VerifyReplays(options);
    const bool interactive = !options.headless;
    PlanResult prepared = PrepareRun(options, interactive);
    if (!prepared.error.empty() && QuitSignalled) return Stopped(prepared.error);
    if (!prepared.error.empty() && prepared.exitCode == UsageExitCode) return Refuse(prepared.error);
    if (options.version) {
        std::printf("%s", VersionText(prepared.plan.settings.dataDir.string()).c_str());
        return 0;
    }
    if (!prepared.error.empty()) {
        ErrorLine("%s", prepared.error.c_str());
        return prepared.exitCode;
    }
    if (options.headless) return Finished(RunGame(prepared.plan, nullptr));
    return Finished(RunInWindow(prepared.plan, RunGame));
}
