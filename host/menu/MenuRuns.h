// The runs the menu starts in place of the one under way, built as the command line builds
// them, and where the menu keeps the replays it saves.
#pragma once

#include <filesystem>

#include "launcher/Launch.h"

// Straight into a level, as --level and --difficulty start one.
PlanResult LevelRun(Options options, int level, int difficulty);
// A saved replay to watch, as --replay plays one.
PlanResult WatchRun(Options options, const std::filesystem::path& replay);

// The player's own save folder, as the command line or the settings file names it.
std::filesystem::path PlayerSaveDir(const Options& options);
// The player's save folder's replays/ (never a replay's own temporary folder).
std::filesystem::path ReplayFolder(const Options& options);
// A new name there for the replay saved at this wall-clock time (seconds since 1970).
std::filesystem::path NewReplayPath(const std::filesystem::path& folder, long long unixSeconds);
// The latest saved replay there; empty when there is none.
std::filesystem::path LastReplay(const std::filesystem::path& folder);
