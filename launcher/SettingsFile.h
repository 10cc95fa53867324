// The player's settings file: the options it takes, `key` and `button` lines of the key map,
// one `option value` per line, # starts a comment. The command line is applied over it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/Options.h"

// $XDG_CONFIG_HOME/pibbets/pibbets.conf, or ~/.config/pibbets/pibbets.conf.
std::filesystem::path SettingsFilePath();

struct SettingsProblem {
    int line = 0; // 1-based; 0 for the file as a whole
    std::string reason;
};

// Applies the good lines of `text` to `options`; a bad line is left out and reported.
std::vector<SettingsProblem> ApplySettingsText(const std::string& text, Options& options);
// The same on a file; a file that does not exist is no problem, one that cannot be read is.
std::vector<SettingsProblem> ApplySettingsFile(const std::filesystem::path& path, Options& options);

// The settings file's options of `options` as a file that explains itself: every option the
// menu sets, with a comment, and the others where they differ from the default.
std::string SettingsText(const Options& options);
// Written atomically, the folder made when missing.
bool WriteSettingsFile(const std::filesystem::path& path, const Options& options);
