/*
 * Splits a text file into numbered lines of words and hands those words out with checks.
 * ReadSource keeps the raw text beside the words SplitWords finds. Word and Int report a missing
 * or malformed word through Fail, which puts file name and line number before the reason.
 */
#include "tools/content/Source.h"

#include <fstream>

namespace {

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r') {
            ++i;
        } else if (text[i] == '#') {
            // Only a '#' at the start of a word opens a comment, so a#b stays one word.
            break;
        } else if (text[i] == '"') {
            const size_t end = text.find('"', i + 1);
            words.push_back(text.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1));
            i = end == std::string::npos ? text.size() : end + 1;
        } else {
            size_t end = i;
            while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r') ++end;
            words.push_back(text.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

} // namespace

int SourceLine::Int(size_t i) const {
    try {
        size_t used = 0;
        // Base 0 reads 0x10 as 16 and 010 as 8. For 12a only two characters are used, so the
        // length check rejects it.
        const int value = std::stoi(Word(i), &used, 0);
        if (used == Word(i).size()) return value;
    } catch (const std::logic_error&) {}
    Fail("'" + Word(i) + "' is not a number");
}

const std::string& SourceLine::Word(size_t i) const {
    if (i >= words.size()) Fail("too few words");
    return words[i];
}

void SourceLine::Fail(const std::string& why) const {
    throw ContentError(file + ":" + std::to_string(number) + ": " + why);
}

std::vector<SourceLine> ReadSource(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw ContentError("cannot read " + path.string());
    std::vector<SourceLine> lines;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // A CR left here would make a blank line non-empty, and grids end only at empty text.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back({path.filename().string(), ++number, text, SplitWords(text)});
    }
    return lines;
}
