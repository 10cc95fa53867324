// What the level checks share: their command line, the list of levels known to fail a
// check, and playing many replays through `pibbets --verify` on a few processes at once.
#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tools/content/Level.h"

struct CheckOptions {
    std::filesystem::path content, work;
    std::string pibbets, data;
    std::set<int> levels;               // --level N (repeatable, or N,N,...): only these; empty for all
    std::filesystem::path known;        // --known FILE: the levels known to fail, by check
    int jobs = 2;                       // --jobs N: replays played on this many processes at once
    std::vector<std::string> unclaimed; // options the tool itself reads, with their values
};

// Reads "CONTENT PIBBETS DATA WORKDIR [options]". Options named in `extra` take one value and
// are left in `unclaimed`; anything else unknown is refused (std::invalid_argument).
CheckOptions ReadCheckOptions(int argc, char** argv, const std::set<std::string>& extra = {});
std::string CheckUsage(const char* program, const std::string& extra = "");

// The level sources under CONTENT/levels, by number, only those asked for.
std::vector<std::filesystem::path> LevelSources(const CheckOptions& options);

// The levels listed as known to fail `check`: lines "CHECK LEVEL [# why]" in the file.
std::set<int> KnownFailures(const std::filesystem::path& file, const std::string& check);

struct Verdict {
    bool played = false, passed = false;
    int secondsLeft = -1;
};

// Plays each replay text (written under dir) and returns their verdicts in order.
std::vector<Verdict> PlayReplays(const CheckOptions& options, const std::filesystem::path& dir,
                                 const std::vector<std::string>& replays);

// How a check ends for one level against the known list: 0 when it passed and is not
// listed, or failed and is listed; 1 otherwise. Prints why.
int Judge(const std::string& check, int level, bool passed, const std::set<int>& known);

// The main of a check: reads the options and the levels known to fail `check`, and runs it.
// Its status, or 2 for bad options (with the usage line), 1 for a level that cannot be read.
using Check = std::function<int(const CheckOptions&, const std::set<int>& known)>;
// `extra` options take one value and reach the check in options.unclaimed; `usage` names them.
int RunCheck(int argc, char** argv, const std::string& check, const Check& run, const std::set<std::string>& extra = {},
             const std::string& usage = "");
// The same for a check run level by level: each level's status or-ed together.
using LevelCheck = int (*)(const CheckOptions&, const std::filesystem::path& source, const std::set<int>& known);
int RunLevelCheck(int argc, char** argv, const std::string& check, LevelCheck level,
                  const std::set<std::string>& extra = {}, const std::string& usage = "");
