/*
 * Plays replays one after another and judges each by the events log its run writes. The log is
 * read back line by line up to the replay's recorded end, and the first level found there becomes
 * a small record that decides the verdict. A replay that cannot be prepared, or whose level does
 * not end in time, counts as not passed, and the remaining ones are still played.
 */
#include "launcher/Verify.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>

#include "launcher/ErrorLine.h"
#include "launcher/Launch.h"
#include "launcher/QuitSignals.h"

namespace fs = std::filesystem;

namespace {

struct LevelRun {
    bool started = false, ended = false, passed = false;
    int level = 0, saved = 0, atStart = 0;
    long framesLeft = 0; // the clock, halved at every loss as the game halves it
    double lastTime = 0;
    std::string reason;
};

// A missing key reads as 0, the same as a logged 0.
int Field(const std::string& line, const char* key) {
    std::smatch m;
    return std::regex_search(line, m, std::regex(std::string("\"") + key + "\":(-?[0-9]+)")) ? std::stoi(m[1]) : 0;
}

double TimeOf(const std::string& line) {
    std::smatch m;
    return std::regex_search(line, m, std::regex("\"t\":([0-9.]+)")) ? std::stod(m[1]) : 0;
}

void RunClock(LevelRun& run, double time) {
    // Log times are seconds and the clock counts 70 frames a second: 2.5 seconds after the last
    // event takes off 175 frames. It stops at 0.
    run.framesLeft = std::max(0L, run.framesLeft - std::lround((time - run.lastTime) * 70));
    run.lastTime = time;
}

// The first level played in the log, from its start to its end, as far as the recording went:
// what the run does after its recorded end no player did.
LevelRun ReadFirstLevel(const fs::path& events, double endSeconds) {
    LevelRun run;
    std::ifstream in(events);
    for (std::string line; std::getline(in, line) && !run.ended;) {
        // A line without a time reads as 0 and so does not end the reading.
        if (TimeOf(line) > endSeconds) break;
        if (!run.started && line.find("\"event\":\"level-start\"") != std::string::npos) {
            run = {true, false, false, Field(line, "level"), 0, 0, Field(line, "time"), TimeOf(line), {}};
        } else if (run.started && line.find("\"event\":\"creature-lost\"") != std::string::npos) {
            // The time up to the loss must come off before the halving: 1000 frames with a loss 2
            // seconds later leave 860, then 430.
            RunClock(run, TimeOf(line));
            run.framesLeft /= 2;
        } else if (run.started && line.find("\"event\":\"level-end\"") != std::string::npos) {
            RunClock(run, TimeOf(line));
            run.ended = true;
            run.saved = Field(line, "saved");
            run.atStart = Field(line, "atStart");
            run.passed = line.find("\"passed\":true") != std::string::npos;
            std::smatch m;
            // A reason with other characters than these stays empty, and the level then fails.
            if (std::regex_search(line, m, std::regex("\"reason\":\"([a-z-]+)\""))) run.reason = m[1];
        }
    }
    return run;
}

bool Passed(const LevelRun& run) {
    // The count at the start must be above 0, since a log line lacking both counts would otherwise
    // match as 0 of 0.
    return run.ended && run.passed && run.atStart > 0 && run.saved == run.atStart && run.reason == "done";
}

} // namespace

int VerifyReplays(const Options& options) {
    const auto folder = TemporaryFolder::Make("pibbets-verify");
    if (!folder) {
        ErrorLine("cannot make a temporary folder");
        return 1;
    }
    bool allPassed = true;
    for (const std::string& replay : options.params) {
        // Stopping early gives exit code 1 even when every replay so far passed.
        if (QuitSignalled) {
            allPassed = false;
            std::printf("STOPPED by a signal before %s\n", replay.c_str());
            break;
        }
        Options one = options;
        one.verify = false;
        // The parameters here are the list of replays, so they must not reach the run as the
        // game's own; the replay brings its parameters.
        one.params.clear();
        one.paramsGiven = false;
        one.replayFile = replay;
        one.eventsFile = (folder->path / "events.jsonl").string();
        PlanResult prepared = PrepareRun(one, false);
        LevelRun run;
        if (prepared.error.empty()) {
            prepared.plan.quietConsole = true; // one line a replay, and nothing else
            RunGame(prepared.plan, nullptr);
            // The run goes on for a while after the recorded end, so that end is passed along,
            // from microseconds to seconds, to cut the log there.
            run = ReadFirstLevel(one.eventsFile, static_cast<double>(prepared.plan.replay->endUs) / 1e6);
        }
        const bool passed = Passed(run);
        allPassed = allPassed && passed;
        if (!prepared.error.empty()) std::printf("FAILED %s: %s\n", replay.c_str(), prepared.error.c_str());
        else if (!run.ended)
            std::printf("STOPPED %s: no level ended by the recording's end at %.6f s\n", replay.c_str(),
                        static_cast<double>(prepared.plan.replay->endUs) / 1e6);
        else
            std::printf("%s %s: level %d, saved %d of %d, %ld seconds left (%s)\n", passed ? "PASSED" : "FAILED",
                        replay.c_str(), run.level, run.saved, run.atStart, run.framesLeft / 70, run.reason.c_str());
    }
    return allPassed ? 0 : 1;
}
