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
