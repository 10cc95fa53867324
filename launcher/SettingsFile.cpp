#include "launcher/SettingsFile.h"

#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* Blanks = " \t\r";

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
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        line = Trimmed(WithoutComment(line));
        if (line.empty()) continue;
        const size_t split = line.find_first_of(Blanks);
        std::string name = line.substr(0, split);
        if (name.rfind("--", 0) == 0) name.erase(0, 2); // as on the command line
        const std::string value = split == std::string::npos ? std::string{} : Trimmed(line.substr(split));
        // A bad value must not leave half of itself behind.
        Options tried = options;
        if (std::string reason = ApplySettingsOption(tried, name, value); !reason.empty()) {
            problems.push_back({number, std::move(reason)});
            continue;
        }
        if (name == "key") tried.keyBindings.back().line = number;
        if (name == "button") tried.buttonBindings.back().line = number;
        options = std::move(tried);
    }
    // Clashes show only once every line is in: a key may move away further down.
    for (const KeyClash& clash : DropClashes(options.keyBindings, options.buttonBindings))
        problems.push_back({clash.line, clash.reason});
    std::stable_sort(problems.begin(), problems.end(),
                     [](const SettingsProblem& a, const SettingsProblem& b) { return a.line < b.line; });
    return problems;
}

std::vector<SettingsProblem> ApplySettingsFile(const fs::path& path, Options& options) {
    if (path.empty()) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return ApplySettingsText(text.str(), options);
}
