// --check-data: every file the game opens, found as the game finds names and read as its
// format by the game's own readers, so a player pointing the program at a folder of data
// sees at once what is missing or damaged.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

struct DataFileCheck {
    std::string name;
    std::string kind;
    bool present = false;
    bool optional = false; // the program does without it
    std::string problem;   // empty when it reads as its format
};

// The names of every file the game opens from its data folder.
std::vector<std::string> GameFileNames();
// The folder and every language's folder in it.
std::vector<DataFileCheck> CheckDataFolder(const std::filesystem::path& dir);
// How many of the files the game opens `dir` holds.
size_t GameFilesPresent(const std::filesystem::path& dir);
// Stops early at a quit signal.
// Prints one line per file and a summary; 0 when every file needed is present and readable,
// 128 + the signal's number when a signal stopped it.
int ReportDataCheck(const std::filesystem::path& dir, std::FILE* out);
