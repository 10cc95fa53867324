/*
 * Turns option text into Options fields and builds the usage and version texts. One table,
 * Entries(), drives both ways in: ParseCommandLine hands each "--" argument to ApplyOption, and
 * ApplySettingsOption takes one line of the settings file; both look the name up with FindEntry
 * and let the entry's own function check the value and store it. Errors travel back as text, an
 * empty string meaning success. The settings are meant to be applied first and passed in as the
 * start options, so that the command line writes over them. UsageText walks the same table, so its
 * order shapes the printed help.
 */
#include "launcher/Options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <sstream>

#include "launcher/Language.h"

namespace {

using Apply = std::function<std::string(Options&, const std::string&)>;

// The table fills these members by position, so their order here must match the initialisers in
// Entries(). A new member belongs at the end with a default, or the existing rows would shift.
struct OptionEntry {
    const char* name;
    const char* value; // shown in the usage; nullptr for a flag
    const char* help;  // nullptr: shown on the line of the option before
    // Checks the value, stores it and returns an error text, empty when all went well. A flag's
    // function is handed an empty string.
    Apply apply;
    bool inSettingsFile = false; // may also be given in the settings file
    bool valueOptional = false;  // the value may be left out (then it is empty)

    const char* parameters = nullptr; // shown after a flag that takes the game's parameters as its own
    const char* shortName = nullptr;  // its one-letter form
};

// The number must fill the whole text: from_chars stops at the first character it can't use, so
// "12x" fails the end test, and an empty text or an overflow fails through ec. Leading blanks and
// a plus sign are refused too. Both bounds are included.
std::optional<long> ParseWhole(const std::string& text, long low, long high) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// on or off; yes and no as a settings file's reader may write them.
std::optional<bool> ParseSwitch(const std::string& value) {
    // Exact, lower-case words only. The empty result lets a caller tell a bad word from a plain
    // off.
    if (value == "on" || value == "yes") return true;
    if (value == "off" || value == "no") return false;
    return std::nullopt;
}

// The member pointer lets one function serve each on/off option. The field is written only after
// the word has been understood, so a bad value leaves it as it was.
std::string SetSwitch(bool Options::*field, const std::string& name, const std::string& value, Options& o) {
    const auto on = ParseSwitch(value);
    if (!on) return "--" + name + " takes on or off, not '" + value + "'";
    o.*field = *on;
    return {};
}

// A value out of range leaves the volume as it was and gives the error text. 0 and 100 are both
// accepted.
std::string SetVolume(int Options::*field, const std::string& name, const std::string& value, Options& o) {
    const auto n = ParseWhole(value, 0, 100);
    if (n) o.*field = static_cast<int>(*n);
    return n ? std::string{} : "--" + name + " takes 0 to 100, not '" + value + "'";
}

// Takes any text as it comes. Empty values have been turned away before this by ApplyOption or
// ApplySettingsOption, since none of the options stored this way has an optional value.
std::string SetText(std::string Options::*field, const std::string& value, Options& o) {
    o.*field = value;
    return {};
}

// Built on the first call and unchanged after it, which keeps the pointers FindEntry gives out
// valid. The order matters to UsageText: an entry without help is printed on the line of the
// nearest earlier entry that has one, so such pairs must stay next to each other and the first
// entry must have a help text.
const std::vector<OptionEntry>& Entries() {
    static const std::vector<OptionEntry> entries = {
        {"data", "DIR", "data (default: built in); where saves go",
         [](Options& o, const std::string& v) { return SetText(&Options::dataDir, v, o); }, true},
        {"save-dir", "DIR", nullptr, [](Options& o, const std::string& v) { return SetText(&Options::saveDir, v, o); },
         true},
        {"headless", nullptr, "no window, sound or pacing; end at machine second S",
         [](Options& o, const std::string&) {
             o.headless = true;
             return std::string{};
         }},
        {"run-for", "S", nullptr,
         [](Options& o, const std::string& v) {
             // Stored before it is checked, so a bad value empties the field, even one that was
             // set earlier.
             o.runForSeconds = ParseSeconds(v);
             return o.runForSeconds ? std::string{} : "--run-for takes seconds, not '" + v + "'";
         }},
        {"record", "FILE", "record a run's input and start state; replay one",
         [](Options& o, const std::string& v) { return SetText(&Options::recordFile, v, o); }},
        {"replay", "FILE", nullptr,
         [](Options& o, const std::string& v) { return SetText(&Options::replayFile, v, o); }},
        {"events", "FILE", "write game events, one JSON object per line",
         [](Options& o, const std::string& v) { return SetText(&Options::eventsFile, v, o); }},
        {"capture-frames", "DIR", "PNGs; --capture-every 1: 3.6 MB per machine second",
         [](Options& o, const std::string& v) { return SetText(&Options::captureFramesDir, v, o); }},
        {"capture-every", "N", "every N retraces or at those seconds",
         [](Options& o, const std::string& v) {
             const auto n = ParseWhole(v, 1, 1'000'000);
             // 0 means that no interval was given; ParseCommandLine tests for it when frames are
             // to be captured.
             o.captureEvery = n ? static_cast<int>(*n) : 0;
             return n ? std::string{} : "--capture-every takes a whole number above 0, not '" + v + "'";
         }},
        {"capture-at", "T1,T2,...", nullptr,
         [](Options& o, const std::string& v) {
             std::stringstream list(v);
             std::string item;
             // Each piece between commas must be a time by itself: "1,2.5" adds 1 and 2.5, while
             // "1,,2" fails on the empty piece in the middle. Times are added to the list, so
             // giving the option twice keeps both sets.
             while (std::getline(list, item, ',')) {
                 const auto t = ParseSeconds(item);
                 if (!t) return "--capture-at takes seconds, not '" + item + "'";
                 o.captureAt.push_back(*t);
             }
             return std::string{};
         }},
        {"capture-audio", "FILE", "the mix as WAV, OPL2 writes as DRO",
         [](Options& o, const std::string& v) { return SetText(&Options::captureAudioFile, v, o); }},
        {"capture-opl", "FILE", nullptr,
         [](Options& o, const std::string& v) { return SetText(&Options::captureOplFile, v, o); }},
        {"sound-card", "P,I,D|none", "this run's card: base port (hex), line, DMA; or none",
         [](Options& o, const std::string& v) {
             o.soundCard = ParseSoundCard(v);
             return o.soundCard ? std::string{}
                                : "--sound-card takes PORT,IRQ,DMA (port 200-2f0 hex) or none, not '" + v + "'";
         },
         true},
        {"audio-filter", "card|off", "the card's output filter in the sound (default card)",
         [](Options& o, const std::string& v) {
             // Checked before anything is stored, so that the choice below has just two words to
             // tell apart.
             if (v != "card" && v != "off") return "--audio-filter takes card or off, not '" + v + "'";
             o.audioFilter = v == "card" ? AudioFilter::Card : AudioFilter::Off;
             return std::string{};
         },
         true},
        {"time-of-day", "HH:MM:SS", "the machine's clock at power-on; its heap",
         [](Options& o, const std::string& v) {
             o.timeOfDayMs = ParseTimeOfDay(v);
             return o.timeOfDayMs ? std::string{} : "--time-of-day takes HH:MM:SS, not '" + v + "'";
         }},
        {"heap-kb", "N", nullptr,
         [](Options& o, const std::string& v) {
             const auto n = ParseWhole(v, 1, 552);
             if (n) o.heapKb = static_cast<uint32_t>(*n);
             return n ? std::string{} : "--heap-kb takes 1 to 552, not '" + v + "'";
         }},
        {"scale", "N", "N times 320 x 240, or full screen (F11 toggles)",
         [](Options& o, const std::string& v) {
             const auto n = ParseWhole(v, 1, 16);
             if (n) o.scale = static_cast<int>(*n);
             return n ? std::string{} : "--scale takes 1 to 16, not '" + v + "'";
         },
         true},
        {"fullscreen", nullptr, nullptr,
         [](Options& o, const std::string&) {
             o.fullscreen = true;
             return std::string{};
         },
         true},
        {"aspect", "on|off", "the 4:3 shape; pace to the display (both on)",
         [](Options& o, const std::string& v) { return SetSwitch(&Options::aspect, "aspect", v, o); }, true},
        {"vsync", "on|off", nullptr,
         [](Options& o, const std::string& v) { return SetSwitch(&Options::vsync, "vsync", v, o); }, true},
        {"keep-running", nullptr, "machine time goes on while the window has lost focus",
         [](Options& o, const std::string&) {
             o.keepRunning = true;
             return std::string{};
         },
         true},
        {"language", "nl|en", "Dutch (default) or English pictures; no intro",
         [](Options& o, const std::string& v) {
             // Stored even when it is refused; the error text is what keeps a caller from going on
             // with it.
             o.language = v;
             return IsLanguage(v) ? std::string{} : "--language takes nl or en, not '" + v + "'";
         },
         true},
        {"skip-intro", nullptr, nullptr,
         [](Options& o, const std::string&) {
             o.skipIntro = true;
             return std::string{};
         },
         true},
        {"volume", "N", "loudness 0-100 (default 100)",
         [](Options& o, const std::string& v) { return SetVolume(&Options::masterVolume, "volume", v, o); }, true},
        {"music-volume", "N", nullptr,
         [](Options& o, const std::string& v) { return SetVolume(&Options::musicVolume, "music-volume", v, o); }, true},
        {"effects-volume", "N", nullptr,
         [](Options& o, const std::string& v) { return SetVolume(&Options::effectsVolume, "effects-volume", v, o); },
         true},
        {"level", "N", "start straight at level N (1-25), difficulty 0-2",
         [](Options& o, const std::string& v) {
             const auto n = ParseWhole(v, 1, 25);
             if (n) o.level = static_cast<int>(*n);
             return n ? std::string{} : "--level takes 1 to 25, not '" + v + "'";
         }},
        {"difficulty", "D", nullptr,
         [](Options& o, const std::string& v) {
             const auto n = ParseWhole(v, 0, 2);
             if (n) o.difficulty = static_cast<int>(*n);
             return n ? std::string{} : "--difficulty takes 0, 1 or 2, not '" + v + "'";
         }},
        {"check-data", "[DIR]", "check the data; judge replays",
         [](Options& o, const std::string& v) {
             o.checkData = true;
             // Empty when --check-data stands alone, as its value may be left out.
             o.checkDataDir = v;
             return std::string{};
         },
         false, true},
        {"verify", nullptr, nullptr,
         [](Options& o, const std::string&) {
             // Verifying implies a headless run. The replays themselves are not a value of this
             // flag: they arrive as bare words in params, and ParseCommandLine insists on at least
             // one.
             o.verify = o.headless = true;
             return std::string{};
         },
         false, false, "REPLAY..."},
        {"help", nullptr, "this text; the version and the data folder in use",
         [](Options& o, const std::string&) {
             o.help = true;
             return std::string{};
         },
         false, false, nullptr, "-h"},
        {"version", nullptr, nullptr,
         [](Options& o, const std::string&) {
             o.version = true;
             return std::string{};
         },
         false, false, nullptr, "-V"},
    };
    return entries;
}

// Matches the long name exactly, with no abbreviations. The one-letter forms are not looked up
// here: ParseCommandLine knows them itself, and shortName serves the usage text.
const OptionEntry* FindEntry(const std::string& name) {
    const auto& entries = Entries();
    const auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const OptionEntry& s) { return name == s.name; });
    return entry == entries.end() ? nullptr : &*entry;
}

// The option at args[i], with its value when it takes one; i moves past what it used.
std::string ApplyOption(Options& o, const std::vector<std::string>& args, size_t& i) {
    const std::string& arg = args[i];
    // The caller has made sure that the argument starts with "--", so cutting two characters is in
    // range.
    std::string name = arg.substr(2);
    std::optional<std::string> inlineValue;
    // Splits at the first '=' only: "--data=a=b" gives the name "data" and the value "a=b". An
    // inline value is kept apart from a missing one, so that "--headless=" is still refused as a
    // flag with a value.
    if (const size_t eq = name.find('='); eq != std::string::npos) {
        inlineValue = name.substr(eq + 1);
        name.resize(eq);
    }
    const OptionEntry* entry = FindEntry(name);
    if (!entry) return "unknown option '" + arg + "'";
    std::string value;
    // Four cases in this order: a flag takes no value, an inline value wins, then the next
    // argument is used, and last a value is missing. An optional value is not taken from an
    // argument that starts with "--", so "--check-data --verify" stays two options, whereas a
    // required value takes the next argument whatever it looks like.
    if (!entry->value) {
        if (inlineValue) return "--" + name + " takes no value";
    } else if (inlineValue) {
        value = *inlineValue;
    } else if (i + 1 < args.size() && !(entry->valueOptional && args[i + 1].rfind("--", 0) == 0)) {
        // Moves the caller's index on to the value, so its loop does not read the value again as
        // an argument.
        value = args[++i];
    } else if (!entry->valueOptional) {
        return "--" + name + " needs a value";
    }
    // Catches "--data=" as well as an empty next argument, before the entry's function could store
    // an empty text. An optional value may be empty.
    if (value.empty() && entry->value && !entry->valueOptional) return "--" + name + " needs a value, not an empty one";
    // The settings file's folder is the player's own: a replay may write only into one
    // named for this run.
    if (name == "save-dir") o.saveDirGiven = true;
    return entry->apply(o, value);
}

} // namespace

// Digits with one point at most, as a player writes seconds; no exponents, signs or locales.
std::optional<double> ParseSeconds(const std::string& text) {
    // The character test comes before strtod because strtod would also accept "1e3", "-5", "inf"
    // or leading blanks. "5." and ".5" pass; a lone "." does not, as it holds no digit.
    const bool plain = !text.empty() && text != "." && text.find_first_not_of("0123456789.") == std::string::npos &&
                       std::count(text.begin(), text.end(), '.') <= 1;
    if (!plain) return std::nullopt;
    const double value = std::strtod(text.c_str(), nullptr);
    // At most ten million seconds, the same bound replays have. That is 10^16 nanoseconds, well
    // inside 64 bits. A string of digits too long for a double becomes infinity and is refused
    // here as well.
    if (value > 1e7) return std::nullopt;
    return value;
}

// Starts from the options handed in and changes just what the arguments name. Lists such as
// captureAt and params grow instead of being replaced. On an error the options hold whatever was
// applied up to then, so a caller has to look at the error first.
ParseResult ParseCommandLine(const std::vector<std::string>& args, Options start) {
    ParseResult result{std::move(start), {}};
    Options& o = result.options;
    // The first error ends the loop. ApplyOption may move i as well, past a value it used.
    for (size_t i = 0; i < args.size() && result.error.empty(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            // What follows "--" goes to the game untouched, even words that look like options.
            // paramsGiven is set even when nothing follows, which tells an empty list given on
            // purpose from none given.
            o.params.insert(o.params.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            o.paramsGiven = true;
            break;
        }
        // The two short forms every command-line program knows; other bare words are the game's.
        if (arg == "-h" || arg == "-V") {
            (arg == "-h" ? o.help : o.version) = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            o.params.push_back(arg);
            o.paramsGiven = true;
            continue;
        }
        result.error = ApplyOption(o, args, i);
    }
    // The checks below compare options with each other, so they wait until all arguments have been
    // applied; that way the options may come in any order. When more than one check fails, the
    // last one's text is reported.
    if (!result.error.empty()) return result;
    if (!o.captureFramesDir.empty() && o.captureEvery == 0 && o.captureAt.empty())
        result.error = "--capture-frames needs --capture-every or --capture-at";
    if (o.verify && (o.params.empty() || !o.replayFile.empty() || !o.recordFile.empty()))
        result.error = "--verify takes replays as its parameters, and no --replay or --record";
    if (!o.recordFile.empty() && !o.replayFile.empty()) result.error = "--record and --replay cannot be used together";
    return result;
}

// Handles the three names that exist only in the settings file, then falls back on the shared
// table for entries marked inSettingsFile. A binding is added only when it parsed without error,
// and the bindings keep the order of their lines.
std::string ApplySettingsOption(Options& options, const std::string& name, const std::string& value) {
    if (name == "key") {
        KeyBinding binding;
        std::string error = ParseKeyBinding(value, binding);
        if (error.empty()) options.keyBindings.push_back(binding);
        return error;
    }
    if (name == "button") {
        ButtonBinding binding;
        std::string error = ParseButtonBinding(value, binding);
        if (error.empty()) options.buttonBindings.push_back(binding);
        return error;
    }
    if (name == "screenshots") {
        if (value != "4:3" && value != "320x200") return "screenshots takes 4:3 or 320x200, not '" + value + "'";
        options.rawScreenshots = value == "320x200";
        return {};
    }
    const OptionEntry* entry = FindEntry(name);
    if (!entry || !entry->inSettingsFile) return "'" + name + "' is not an option of the settings file";
    if (!entry->value) {
        // A flag: alone, or switched with on or off (yes or no).
        const auto on = value.empty() ? std::optional<bool>(true) : ParseSwitch(value);
        if (!on) return name + " takes on, off or nothing, not '" + value + "'";
        // A flag's function can only switch on, so for "off" nothing is called and the field keeps
        // the value it had.
        return *on ? entry->apply(options, {}) : std::string{};
    }
    if (value.empty() && !entry->valueOptional) return name + " needs a value";
    // Goes to the entry directly and not through ApplyOption, so a save-dir from the settings file
    // leaves saveDirGiven false.
    return entry->apply(options, value);
}

std::string VersionText(const std::string& dataDir) {
    return std::string("pibbets ") + PIBBETS_VERSION +
           "\nCopyright (C) 2026 the Pibbets developers\n"
           "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n"
           "data: " +
           dataDir + "\n";
}

// Prints one line for each entry with a help text, joined by the entries without one that follow
// it.
std::string UsageText() {
    std::string text = "usage: pibbets [options] [--] [parameters]\n";
    const auto& entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string left = "  ";
        // Read before the inner loop, which moves i on to entries that have no help.
        const char* help = entries[i].help;
        // Takes entry i and then the entries after it that lack a help text. "i = k++" leaves i on
        // the last entry used, so the outer ++i lands on the next group: data (0) and save-dir (1)
        // share a line, i ends at 1, and headless (2) starts the next.
        for (size_t k = i; k < entries.size() && (k == i || !entries[k].help); i = k++) {
            if (k > i) left += ", ";
            if (entries[k].shortName) left += std::string(entries[k].shortName) + ", ";
            left += std::string("--") + entries[k].name + (entries[k].value ? std::string(" ") + entries[k].value : "");
            if (entries[k].parameters) left += std::string(" ") + entries[k].parameters;
        }
        // Pads the option names to 28 columns. Names that already fill them get a single space: "
        // --data DIR, --save-dir DIR" is exactly 28 long, so its help starts one column further
        // right than on the padded lines.
        if (left.size() < 28) left.resize(28, ' ');
        else left += ' ';
        text += left + help + "\n";
    }
    text += "arrows Enter Space Ctrl P F10 Esc; F5 rewinds, F6 fast (held), F7 pause, F8 step\n";
    return text + "settings file: ~/.config/pibbets/pibbets.conf (options, key and button lines)\n" +
           "data: $XDG_DATA_HOME/pibbets/original, /usr/share/games/pibbets, or built in\n" +
           "a rewind cuts outputs back; a pipe goes on from the moment rewound to\n" +
           "exit: 0, 1 no data/VGA, 64 bad option, 74 output lost, 128+N signal N, or error\n";
}
