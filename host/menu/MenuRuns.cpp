/*
 * Builds the plans for runs started from the menu and names and finds the saved replays. Each run
 * changes its own copy of the options before PrepareRun sees them, so the caller's stay as they
 * were. LastReplay depends on the names NewReplayPath makes, so their pattern must change in both.
 */
#include "host/menu/MenuRuns.h"

#include <cstdio>
#include <ctime>

#include "launcher/DataFolder.h"

namespace fs = std::filesystem;

namespace {

PlanResult Interactive(const Options& o) {
    PlanResult result = PrepareRun(o, true);
    result.plan.keepStart = !result.plan.replay; // as the window starts a run: rewinds need it
    return result;
}

} // namespace

PlanResult LevelRun(Options options, int level, int difficulty) {
    options.replayFile.clear();
    options.level = level;
    options.difficulty = difficulty;
    return Interactive(options);
}

PlanResult WatchRun(Options options, const fs::path& replay) {
    options.replayFile = replay.string();
    options.level.reset();
    options.difficulty.reset();
    options.recordFile.clear();
    return Interactive(options);
}

fs::path PlayerSaveDir(const Options& options) {
    return options.saveDir.empty() ? DefaultSaveDir() : fs::path(options.saveDir);
}

fs::path ReplayFolder(const Options& options) { return PlayerSaveDir(options) / "replays"; }

// Names sort as their times do, so the last by name is the latest.
fs::path NewReplayPath(const fs::path& folder, long long unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    char name[48];
    // Every field has a fixed width and the largest unit comes first, as in
    // run-20300105-090000.replay; that makes the order of names the order of local times.
    std::strftime(name, sizeof name, "run-%Y%m%d-%H%M%S.replay", &local);
    return folder / name;
}

fs::path LastReplay(const fs::path& folder) {
    fs::path last;
    std::error_code ec;
    // With an error code a missing folder throws nothing: the loop does not start and the empty
    // path is returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path p = it->path();
        // All paths share the folder, so comparing them compares names. Files without the prefix
        // and extension are passed over.
        if (p.extension() == ".replay" && p.filename().string().rfind("run-", 0) == 0 && (last.empty() || p > last))
            last = p;
    }
    return last;
}
