/*
 * Moves state between the menu and the places it comes from: the launcher's options with their
 * settings file, and the game's level events. Settings are taken in whole by MenuSettingsOf but go
 * back one item at a time through ApplyMenuSetting, both for options in memory and, in
 * SaveMenuSetting, for options read anew from the file. Events pass through LevelNewsOf, which
 * sorts out the two that matter, and then Hear.
 */
#include "host/menu/MenuFiles.h"

#include <cstring>

#include "launcher/SettingsFile.h"

MenuSettings MenuSettingsOf(const Options& o) {
    MenuSettings s;
    s.language = o.language == "en" ? "en" : "nl";
    s.masterVolume = o.masterVolume;
    s.musicVolume = o.musicVolume;
    s.effectsVolume = o.effectsVolume;
    s.audioFilter = o.audioFilter == AudioFilter::Card;
    // Full screen hides the scale: scale 3 with fullscreen set shows as SizeFullScreen, without it
    // as 3, and no scale at all as SizeFit.
    s.size = o.fullscreen ? SizeFullScreen : o.scale.value_or(SizeFit);
    s.aspect = o.aspect;
    s.keys = o.keyBindings;
    s.buttons = o.buttonBindings;
    return s;
}

void ApplyMenuSetting(const MenuSettings& s, MenuItem item, Options& o) {
    switch (item) {
    case MenuItem::Language: o.language = s.language; break;
    case MenuItem::MasterVolume: o.masterVolume = s.masterVolume; break;
    case MenuItem::MusicVolume: o.musicVolume = s.musicVolume; break;
    case MenuItem::EffectsVolume: o.effectsVolume = s.effectsVolume; break;
    case MenuItem::AudioFilter: o.audioFilter = s.audioFilter ? AudioFilter::Card : AudioFilter::Off; break;
    case MenuItem::Size:
        o.fullscreen = s.size == SizeFullScreen;
        // Full screen (-1) takes neither branch, so a scale of 3 stays in the options behind it.
        if (s.size > 0) o.scale = s.size;
        else if (s.size == SizeFit) o.scale.reset();
        break;
    case MenuItem::Aspect: o.aspect = s.aspect; break;
    case MenuItem::Keys:
        o.keyBindings = s.keys;
        o.buttonBindings = s.buttons;
        break;
    default: break;
    }
}

bool SaveMenuSetting(const std::filesystem::path& file, const MenuSettings& settings, MenuItem item) {
    Options inFile;
    ApplySettingsFile(file, inFile);
    ApplyMenuSetting(settings, item, inFile);
    return WriteSettingsFile(file, inFile);
}

std::optional<LevelNews> LevelNewsOf(const char* event, std::initializer_list<EventField> fields, int difficulty,
                                     int timeLeft) {
    const bool start = std::strcmp(event, "level-start") == 0, end = std::strcmp(event, "level-end") == 0;
    if (!start && !end) return std::nullopt;
    // Filled in the member order of LevelNews, so the two must change together. The caller's
    // difficulty stands unless a field below replaces it.
    LevelNews news{end, 0, difficulty, 0, 0, timeLeft, false};
    for (const EventField& f : fields) {
        const std::string_view key = f.key;
        if (key == "level") news.level = static_cast<int>(f.integer);
        else if (key == "saved") news.saved = static_cast<int>(f.integer);
        else if (key == "atStart" || key == "creatures") news.atStart = static_cast<int>(f.integer);
        else if (key == "passed") news.passed = f.integer != 0;
        else if (key == "difficulty") news.difficulty = static_cast<int>(f.integer);
    }
    return news;
}

bool Hear(Menu& menu, const LevelNews& news) {
    // After an end no level is being played, but the difficulty stays as the last one played; the
    // progress below still gets the level's own number.
    menu.situation.level = news.end ? 0 : news.level;
    menu.situation.difficulty = news.difficulty;
    if (!news.end) return NoteLevelStart(menu.progress, news.level, news.difficulty);
    return NoteLevelEnd(menu.progress, news.level, news.difficulty, news.saved, news.atStart, news.passed,
                        news.timeLeft);
}
