// What the menu says, in Dutch (the game's own language) and English.
#pragma once

#include <string>

enum class Text {
    MenuTitle,
    Resume,
    Levels,
    Restart,
    Options,
    Keys,
    SaveReplay,
    WatchReplay,
    Quit,
    Back,
    Language,
    LanguageName,
    MasterVolume,
    MusicVolume,
    EffectsVolume,
    AudioFilter,
    FilterCard,
    Off,
    On,
    Size,
    SizeFit,
    SizeFull,
    Aspect,
    Difficulty,
    NotReached,
    Reached,
    Passed,
    TimeLeft,
    PressAKey,
    AlreadyOn,
    HostsKey,
    Defaults,
    ReplaySaved,
    ReplayNotSaved,
    NoReplay,
    Paused,
    MenuHint,
    Level,
    NextStart,
    Choose,
    BackHint
};

// In "nl" or "en" (anything else: Dutch).
std::string Say(Text text, const std::string& language);
// A game key's name as the key map has it ("left", "give-up") put into words.
std::string GameKeyLabel(const std::string& gameKey, const std::string& language);
std::string DifficultyLabel(int difficulty, const std::string& language);
// The shipped level's title in the language.
std::string LevelTitle(int level, const std::string& language);

// The desktop's language from LC_ALL, LC_MESSAGES and LANG, the first one set: "en" for an
// English locale, "nl" for any other (the game's own); empty when none is set.
std::string LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang);
