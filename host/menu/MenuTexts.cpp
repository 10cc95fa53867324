/*
 * Finds the words the menu shows, in Dutch unless the language is exactly "en". Fixed sayings and
 * key labels come from tables here, while level titles are parsed from the built-in content at
 * first use and then kept. A lookup that finds nothing gives back an empty string, or the key's
 * own name, and never fails. LanguageOfLocale stands apart: it yields the language code the others
 * take.
 */
#include "host/menu/MenuTexts.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "host/menu/MenuContent.h"

namespace {

struct Saying {
    Text text;
    const char* dutch;
    const char* english;
};

// Say searches by the Text value, so the order of rows is free, but a Text without a row comes out
// empty. Dutch stands before English; both are plain strings, so the compiler would not notice a
// swap. LanguageName holds each language's own name, which makes it name the language in use.
constexpr Saying Sayings[] = {
    {Text::MenuTitle, "Pibbets", "Pibbets"},
    {Text::Resume, "Verder spelen", "Resume"},
    {Text::Levels, "Levels", "Levels"},
    {Text::Restart, "Level opnieuw", "Restart level"},
    {Text::Options, "Instellingen", "Options"},
    {Text::Keys, "Toetsen en knoppen", "Keys and buttons"},
    {Text::SaveReplay, "Opname bewaren", "Save replay"},
    {Text::WatchReplay, "Laatste opname bekijken", "Watch last replay"},
    {Text::Quit, "Stoppen", "Quit"},
    {Text::Back, "Terug", "Back"},
    {Text::Language, "Taal", "Language"},
    {Text::LanguageName, "Nederlands", "English"},
    {Text::MasterVolume, "Volume", "Volume"},
    {Text::MusicVolume, "Muziek", "Music"},
    {Text::EffectsVolume, "Geluiden", "Effects"},
    {Text::AudioFilter, "Geluidsfilter", "Audio filter"},
    {Text::FilterCard, "als de kaart", "as the card"},
    {Text::Off, "uit", "off"},
    {Text::On, "aan", "on"},
    {Text::Size, "Grootte", "Size"},
    {Text::SizeFit, "passend", "fit"},
    {Text::SizeFull, "volledig scherm", "full screen"},
    {Text::Aspect, "Vorm 4:3", "4:3 shape"},
    {Text::Difficulty, "Niveau", "Difficulty"},
    {Text::NotReached, "nog niet", "not reached"},
    {Text::Reached, "bereikt", "reached"},
    {Text::Passed, "gehaald", "passed"},
    {Text::TimeLeft, "over", "left"},
    {Text::PressAKey, "Druk een toets of knop (F1: terug)", "Press a key or button (F1: back)"},
    {Text::AlreadyOn, "al van", "already moves"},
    {Text::HostsKey, "die toets hoort bij het venster", "that key belongs to the window"},
    {Text::Defaults, "Standaard", "Defaults"},
    {Text::ReplaySaved, "Opname bewaard", "Replay saved"},
    {Text::ReplayNotSaved, "Opname niet bewaard", "Replay not saved"},
    {Text::NoReplay, "Nog geen opname", "No replay yet"},
    {Text::Paused, "Pauze", "Paused"},
    {Text::MenuHint, "F1: menu", "F1: menu"},
    {Text::Level, "Level", "Level"},
    {Text::NextStart, "plaatjes bij de volgende start", "pictures from the next start"},
    {Text::Choose, "Enter: kiezen", "Enter: choose"},
    {Text::BackHint, "Esc: terug", "Esc: back"},
};

// Place 0 is Dutch and 1 is English, as GameKeyLabel picks them.
const std::map<std::string, std::array<const char*, 2>> GameKeyLabels = {
    {"left", {"links", "left"}},         {"right", {"rechts", "right"}},      {"up", {"omhoog", "up"}},
    {"down", {"omlaag", "down"}},        {"choose", {"kiezen", "choose"}},    {"action", {"actie", "action"}},
    {"next", {"volgende", "next"}},      {"shift", {"shift", "shift"}},       {"pause", {"pauze", "pause"}},
    {"menu", {"spelmenu", "game menu"}}, {"give-up", {"opgeven", "give up"}},
};

bool English(const std::string& language) { return language == "en"; }

// "quoted" words of a line, in order.
std::vector<std::string> Quoted(const std::string& line) {
    std::vector<std::string> quoted;
    for (size_t open = line.find('"'); open != std::string::npos; open = line.find('"', open)) {
        const size_t close = line.find('"', open + 1);
        // An opening quote without a partner ends the search; the words found before it are kept.
        if (close == std::string::npos) break;
        quoted.push_back(line.substr(open + 1, close - open - 1));
        // Going on past the closing quote keeps it from being taken for the next opening one: 1
        // "A" "B" gives A and B, not the space between them.
        open = close + 1;
    }
    return quoted;
}

const std::vector<std::string>& Titles() {
    // The static is filled once, on the first call, so the references handed out stay good for
    // later callers.
    static const std::vector<std::string> titles = [] {
        std::vector<std::string> t;
        std::istringstream lines(MenuTitlesText);
        for (std::string line; std::getline(lines, line);) {
            const std::vector<std::string> q = Quoted(line);
            // Only a line's first quoted word counts. A line without one adds nothing and takes no
            // number, so the third title found is level 3 even with blank lines between.
            if (!q.empty()) t.push_back(q[0]);
        }
        return t;
    }();
    return titles;
}

// `N "title"` lines by level number.
const std::map<int, std::string>& DutchTitles() {
    static const std::map<int, std::string> titles = [] {
        std::map<int, std::string> t;
        std::istringstream lines(MenuDutchTitlesText);
        for (std::string line; std::getline(lines, line);) {
            const std::vector<std::string> q = Quoted(line);
            // The digit test keeps out lines that atoi would file under 0. The cast is needed
            // because isdigit is undefined for negative chars. When a number comes twice, the
            // later line wins.
            if (!q.empty() && !line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
                t[std::atoi(line.c_str())] = q[0];
        }
        return t;
    }();
    return titles;
}

// Matches by prefix, so both "en" and "en_GB.UTF-8" are English.
bool EnglishLocale(const std::string& locale) { return locale.rfind("en", 0) == 0; }
// The C locale names no language: the next variable may.
bool PlainLocale(const std::string& locale) { return locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0; }

} // namespace

std::string Say(Text text, const std::string& language) {
    for (const Saying& s : Sayings)
        if (s.text == text) return English(language) ? s.english : s.dutch;
    return {};
}

std::string GameKeyLabel(const std::string& gameKey, const std::string& language) {
    const auto found = GameKeyLabels.find(gameKey);
    return found == GameKeyLabels.end() ? gameKey : found->second[English(language) ? 1 : 0];
}

std::string DifficultyLabel(int difficulty, const std::string& language) {
    static const char* const dutch[] = {"Makkelijk", "Gemiddeld", "Moeilijk"};
    static const char* const english[] = {"Easy", "Medium", "Hard"};
    // Guards both arrays; 0 is the easiest and 2 the hardest.
    if (difficulty < 0 || difficulty > 2) return {};
    return English(language) ? english[difficulty] : dutch[difficulty];
}

std::string LevelTitle(int level, const std::string& language) {
    const std::vector<std::string>& titles = Titles();
    // Levels count from 1 and the titles from 0. Level 0 or one past the last title gives an empty
    // string before anything is indexed.
    if (level < 1 || level > static_cast<int>(titles.size())) return {};
    const std::string& title = titles[static_cast<size_t>(level - 1)];
    if (English(language)) return title;
    const auto dutch = DutchTitles().find(level);
    // A level without a Dutch title shows the English one instead of a blank.
    return dutch != DutchTitles().end() ? dutch->second : title;
}

std::string LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    // The first variable that names a language decides, English or not. With LC_ALL unset,
    // LC_MESSAGES "C" and LANG "en_US.UTF-8" the answer is "en"; with LC_ALL "de_DE" it is "nl"
    // and LANG is not looked at. Null is tested first, since a std::string cannot be made from it.
    for (const char* locale : {lcAll, lcMessages, lang})
        if (locale && *locale && !PlainLocale(locale)) return EnglishLocale(locale) ? "en" : "nl";
    return {};
}
