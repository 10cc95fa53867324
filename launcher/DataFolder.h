// Where the game's files are: the data folder, the save folder, the data's fingerprint.
#pragma once

#include <filesystem>
#include <string>

std::filesystem::path DefaultDataDir();
std::filesystem::path DefaultSaveDir();
// A short hash of the data folder's file names and contents.
std::string DataFingerprint(const std::filesystem::path& dir);
