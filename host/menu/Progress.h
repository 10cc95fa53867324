// How far the player got: each level at each difficulty not reached, reached or passed, with
// the most creatures saved and the most time left in a pass. Kept from the game's own events
// in a file of the host's own, one for each data set, never in the game's files.
#pragma once

#include <array>
#include <filesystem>
#include <string>

constexpr int LevelCount = 25, DifficultyCount = 3;
constexpr int FramesPerSecond = 35; // the game's clock: the level's time allowance counts these

struct LevelRecord {
    bool reached = false;
    bool passed = false;
    int bestSaved = -1;    // of a pass; -1: none yet
    int atStart = 0;       // creatures the level starts with
    int bestTimeLeft = -1; // frames left at a pass; -1: none yet
    bool operator==(const LevelRecord&) const = default;
};

struct Progress {
    std::array<std::array<LevelRecord, DifficultyCount>, LevelCount> levels{};
    bool operator==(const Progress&) const = default;
    LevelRecord& At(int level, int difficulty) { return levels.at(level - 1).at(difficulty); }
    const LevelRecord& At(int level, int difficulty) const { return levels.at(level - 1).at(difficulty); }
};

// What a level's start and end tell; levels and difficulties out of range are passed over.
// True when the record changed.
bool NoteLevelStart(Progress& p, int level, int difficulty);
bool NoteLevelEnd(Progress& p, int level, int difficulty, int saved, int atStart, bool passed, int timeLeft);

std::string FormatProgress(const Progress& p);
// Lines that do not read are passed over: a damaged file loses only what it lost.
Progress ParseProgress(const std::string& text);

// progress-FINGERPRINT.txt in the save folder.
std::filesystem::path ProgressPath(const std::filesystem::path& saveDir, const std::string& fingerprint);
Progress ReadProgress(const std::filesystem::path& path);
bool WriteProgress(const std::filesystem::path& path, const Progress& p);
