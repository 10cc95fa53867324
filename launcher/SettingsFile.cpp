#include "launcher/SettingsFile.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <sstream>

#include "platform/Files.h"
#include "launcher/InputFile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* Blanks = " \t\r";
constexpr const char* Utf8Bom = "\xEF\xBB\xBF";
constexpr size_t MaxSettingsBytes = 1u << 20; // a few dozen lines are all it takes

std::string Trimmed(const std::string& text) {
    const size_t from = text.find_first_not_of(Blanks);
    if (from == std::string::npos) return {};
    return text.substr(from, text.find_last_not_of(Blanks) - from + 1);
}

// A comment starts with # at the line's start or after a blank, so a folder name may hold one.
std::string WithoutComment(const std::string& line) {
    // Goes on past a # inside a word: 'data /a#b # mine' keeps '/a#b'.
    for (size_t at = line.find('#'); at != std::string::npos; at = line.find('#', at + 1))
        if (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t') return line.substr(0, at);
    return line;
}

// `GAME-KEY = KEY` as `GAME-KEY KEY`; a lone = stays, as the name of its key.
std::string WithoutEquals(const std::string& binding) {
    const size_t split = binding.find_first_of(Blanks);
    if (split == std::string::npos) return binding;
    const std::string rest = Trimmed(binding.substr(split));
    if (rest.size() < 2 || rest[0] != '=') return binding;
    return binding.substr(0, split) + " " + Trimmed(rest.substr(1));
}

} // namespace

fs::path SettingsFilePath() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return fs::path(xdg) / "pibbets" / "pibbets.conf";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".config" / "pibbets" / "pibbets.conf";
    return {};
}

std::vector<SettingsProblem> ApplySettingsText(const std::string& text, Options& options) {
    std::vector<SettingsProblem> problems;
    std::istringstream lines(text);
    // Key and button lines gather apart: a file of thousands of them must not copy them all
    // again at every line.
    std::vector<KeyBinding> keys = std::move(options.keyBindings);
    std::vector<ButtonBinding> buttons = std::move(options.buttonBindings);
    options.keyBindings.clear();
    options.buttonBindings.clear();
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        // A byte-order mark, as some editors write it, is not part of the first line.
        if (number == 1 && line.rfind(Utf8Bom, 0) == 0) line.erase(0, std::strlen(Utf8Bom));
        line = Trimmed(WithoutComment(line));
        if (line.empty()) continue;
        if (line.find('\0') != std::string::npos) { // it would cut the line's message short
            problems.push_back({number, "holds a NUL byte; left out"});
            continue;
        }
        // `name value`, `name = value` or `name=value`.
        const size_t split = line.find_first_of(" \t\r=");
        std::string name = line.substr(0, split);
        if (name.rfind("--", 0) == 0) name.erase(0, 2); // as on the command line
        std::string value = split == std::string::npos ? std::string{} : Trimmed(line.substr(split));
        if (!value.empty() && value[0] == '=') value = Trimmed(value.substr(1));
        if (name == "key" || name == "button") value = WithoutEquals(value);
        std::string reason;
        if (name == "key") {
            KeyBinding binding;
            if ((reason = ParseKeyBinding(value, binding)).empty()) keys.push_back(binding), keys.back().line = number;
        } else if (name == "button") {
            ButtonBinding binding;
            if ((reason = ParseButtonBinding(value, binding)).empty())
                buttons.push_back(binding), buttons.back().line = number;
        } else {
            // A bad value must not leave half of itself behind.
            Options tried = options;
            if ((reason = ApplySettingsOption(tried, name, value)).empty()) options = std::move(tried);
        }
        if (!reason.empty()) problems.push_back({number, std::move(reason)});
    }
    options.keyBindings = std::move(keys);
    options.buttonBindings = std::move(buttons);
    // Clashes show only once every line is in: a key may move away further down.
    for (const KeyClash& clash : DropClashes(options.keyBindings, options.buttonBindings))
        problems.push_back({clash.line, clash.reason});
    std::stable_sort(problems.begin(), problems.end(),
                     [](const SettingsProblem& a, const SettingsProblem& b) { return a.line < b.line; });
    return problems;
}

std::vector<SettingsProblem> ApplySettingsFile(const fs::path& path, Options& options) {
    std::error_code ec;
    if (path.empty()) return {};
    const fs::file_status link = fs::symlink_status(path, ec);
    if (!fs::exists(link)) return {};
    // A link that leads nowhere is a mistake worth a word, as a folder there is.
    if (fs::is_symlink(link) && !fs::exists(fs::status(path, ec)))
        return {{0, std::string("not read: a link that leads to no file") + (ec ? " (" + ec.message() + ")" : "")}};
    // Read at every start: a FIFO or a device there must not hold up even --help.
    const InputFile file = ReadInputFile(path, MaxSettingsBytes, InputKinds::RegularOnly);
    if (!file.error.empty()) return {{0, "not read: " + file.error}};
    return ApplySettingsText(file.text, options);
}

namespace {

std::string OnOff(bool on) { return on ? "on" : "off"; }

} // namespace

std::string SettingsText(const Options& o) {
    std::ostringstream out;
    const auto line = [&](const char* comment, const std::string& option) {
        out << "\n# " << comment << "\n" << option << "\n";
    };
    out << "# Pibbets settings, written by the game's menu (F1). One option a line, as on the command\n"
           "# line without its dashes; # starts a comment. The command line wins for one run.\n";
    line("Language of the menu and the game's pictures: nl (Dutch) or en (English).",
         "language " + (o.language.empty() ? std::string("nl") : o.language));
    line("Loudness of everything, of the music and of the effects: 0 to 100.",
         "volume " + std::to_string(o.masterVolume));
    out << "music-volume " << o.musicVolume << "\neffects-volume " << o.effectsVolume << "\n";
    line("The sound card's output filter in the sound: card, or off for the unfiltered mix.",
         std::string("audio-filter ") + (o.audioFilter == AudioFilter::Card ? "card" : "off"));
    line("The window: N times 320 x 240 (no line: the largest that fits), full screen on or off,\n"
         "# and the 4:3 shape of the old display (off: square pixels).",
         o.scale ? "scale " + std::to_string(*o.scale) : std::string("# scale 3"));
    out << "fullscreen " << OnOff(o.fullscreen) << "\naspect " << OnOff(o.aspect) << "\n";
    if (!o.vsync) out << "vsync off\n";
    if (o.rawScreenshots)
        line("F12 writes the 320 x 200 screen itself, not the 4:3 shape shown.", "screenshots 320x200");
    if (o.keepRunning) line("Machine time goes on while the window has lost focus.", "keep-running");
    if (o.skipIntro) line("No notice, logo or animation at the start.", "skip-intro");
    if (!o.dataDir.empty()) line("The data folder.", "data " + o.dataDir);
    if (!o.saveDir.empty()) line("Where the game's own files are written.", "save-dir " + o.saveDir);
    if (o.soundCard)
        line("The virtual sound card: base port, line, DMA channel; or none.",
             "sound-card " + FormatSoundCard(*o.soundCard));
    out << "\n# The key map: 'key GAME-KEY KEY' puts a game key (left right up down choose action next\n"
           "# shift pause menu give-up) on another key; 'button GAME-KEY BUTTON' on a controller's button.\n";
    for (const KeyBinding& b : o.keyBindings) out << "key " << b.gameKey << " " << b.keyName << "\n";
    for (const ButtonBinding& b : o.buttonBindings) out << "button " << b.gameKey << " " << b.button << "\n";
    return out.str();
}

bool WriteSettingsFile(const fs::path& path, const Options& options) {
    if (path.empty()) return false;
    const std::string text = SettingsText(options);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    return WriteFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end()));
}
