// Reading the content's text sources: lines of words, quoted texts and # comments.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

struct SourceLine {
    std::string file;
    int number = 0;
    std::string text;               // the raw line, for pixel grids
    std::vector<std::string> words; // split at blanks; a quoted text is one word without quotes

    int Int(size_t i) const;
    const std::string& Word(size_t i) const;
    [[noreturn]] void Fail(const std::string& why) const;
};

// The lines of a file with blank and comment-only lines kept as empty word lists.
std::vector<SourceLine> ReadSource(const std::filesystem::path& path);

struct ContentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
