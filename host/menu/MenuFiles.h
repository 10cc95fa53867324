// What the menu reads and writes: the settings it shows, taken from and written into the
// settings file, and the game's level events turned into progress.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>

#include "host/menu/Menu.h"
#include "launcher/Options.h"
#include "platform/Events.h"

MenuSettings MenuSettingsOf(const Options& options);
// The option (or the key map) that the menu's item sets.
void ApplyMenuSetting(const MenuSettings& settings, MenuItem item, Options& options);
// The item's setting over what the settings file holds (what the command line gave stays
// this run's), written back commented. False when it cannot be written.
bool SaveMenuSetting(const std::filesystem::path& file, const MenuSettings& settings, MenuItem item);

// A level's start or end as the game's events tell it.
struct LevelNews {
    bool end = false;
    int level = 0, difficulty = 0;
    int saved = 0, atStart = 0, timeLeft = 0;
    bool passed = false;
    bool operator==(const LevelNews&) const = default;
};
// `difficulty` and `timeLeft` are the game's at the moment (level-end does not tell them).
std::optional<LevelNews> LevelNewsOf(const char* event, std::initializer_list<EventField> fields, int difficulty,
                                     int timeLeft);
// Into the menu's progress and situation; true when the progress changed.
bool Hear(Menu& menu, const LevelNews& news);
