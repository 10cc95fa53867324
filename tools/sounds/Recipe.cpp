/*
 * Turns a recipe's text, line by line, into parts with their layers and a list of blocks for
 * CompileRecipe. The first word of a line decides its meaning, and the rest of the same word
 * stream goes to the helper for it. Two things carry over between lines: the recipe so far, whose
 * last part receives new layers, and the flag that tells block lines from layer lines. Errors
 * thrown at any depth are caught in ParseRecipe, which adds the line number.
 */
#include "tools/sounds/Recipe.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

#include "tools/sounds/Adpcm.h"
#include "tools/sounds/Voc.h"

namespace {

// A comment starts with a # at the start of a line or after a space; F#4 is a note.
std::string StripComment(const std::string& line) {
    // In "freq 440 # low" the text from the # goes; in "notes F#4" the # follows a letter and
    // stays.
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

// Splits at each '>': "880>220" gives two points and "440" just one. An empty point, as in
// "880>>220", makes stod throw.
Sweep ParseSweep(const std::string& text) {
    Sweep sweep;
    std::stringstream in(text);
    std::string point;
    while (std::getline(in, point, '>')) sweep.points.push_back(std::stod(point));
    return sweep;
}

using Setter = std::function<void(Layer&, const std::string&)>;
// Maps a key to the code that stores its value. A new key needs just an entry here, unless its
// value may hold spaces, which ParseLayer allows for notes alone.
const std::map<std::string, Setter> LayerKeys = {
    {"at", [](Layer& l, const std::string& v) { l.startS = std::stod(v); }},
    {"length", [](Layer& l, const std::string& v) { l.lengthS = std::stod(v); }},
    {"freq", [](Layer& l, const std::string& v) { l.freqHz = ParseSweep(v); }},
    {"gain", [](Layer& l, const std::string& v) { l.gain = ParseSweep(v); }},
    {"attack", [](Layer& l, const std::string& v) { l.attackS = std::stod(v); }},
    {"hold", [](Layer& l, const std::string& v) { l.holdS = std::stod(v); }},
    {"decay", [](Layer& l, const std::string& v) { l.decayS = std::stod(v); }},
    {"lowpass", [](Layer& l, const std::string& v) { l.lowpassHz = ParseSweep(v); }},
    {"highpass", [](Layer& l, const std::string& v) { l.highpassHz = ParseSweep(v); }},
    {"bandpass", [](Layer& l, const std::string& v) { l.bandpassHz = ParseSweep(v); }},
    {"q", [](Layer& l, const std::string& v) { l.q = std::stod(v); }},
    {"vowels", [](Layer& l, const std::string& v) { l.vowels = v; }},
    {"vibrato", [](Layer& l, const std::string& v) { l.vibratoHz = std::stod(v); }},
    {"depth", [](Layer& l, const std::string& v) { l.vibratoSemitones = std::stod(v); }},
    {"seed", [](Layer& l, const std::string& v) { l.seed = static_cast<uint32_t>(std::stoul(v)); }},
    {"wave", [](Layer& l, const std::string& v) { l.wave = v; }},
    {"tempo", [](Layer& l, const std::string& v) { l.tempoBpm = std::stod(v); }},
    {"notes", [](Layer& l, const std::string& v) { l.notes = v; }},
};

Layer ParseLayer(std::istringstream& words, const std::string& kind) {
    Layer layer;
    layer.kind = kind;
    std::string key, value;
    while (words >> key) {
        if (!LayerKeys.count(key)) throw std::runtime_error("unknown layer key " + key);
        if (key == "notes") {
            // Since nothing is left to read after this, notes must be the last key on its line;
            // keys written behind it would become part of the notes.
            std::getline(words, value); // the notes take the rest of the line
            value.erase(0, value.find_first_not_of(' '));
        } else if (!(words >> value)) {
            throw std::runtime_error("no value for " + key);
        }
        // Keys may come in any order, apart from notes, and a repeated key overwrites the earlier
        // value.
        LayerKeys.at(key)(layer, value);
    }
    return layer;
}

BlockStep ParseBlock(std::istringstream& words, const std::string& op) {
    BlockStep step;
    step.op = op;
    if (op == "sound" || op == "format") {
        words >> step.name;
        std::string option;
        // Options follow the part name in any order; split takes the next word as its size in
        // bytes, as in "sound boom adpcm split 4096".
        while (words >> option) {
            if (option == "adpcm") step.adpcm = true;
            else if (option == "split") words >> step.splitBytes;
            else throw std::runtime_error("unknown sound option " + option);
        }
    } else if (op == "silence") {
        words >> step.seconds;
    } else if (op == "marker" || op == "repeat") {
        words >> step.number;
    } else if (op == "text") {
        std::getline(words, step.name);
        // Drops the spaces between the word and the text. If nothing but spaces remains, the
        // search finds no position and erase empties the string.
        step.name.erase(0, step.name.find_first_not_of(' '));
    } else if (op != "endrepeat") {
        throw std::runtime_error("unknown block " + op);
    }
    return step;
}

void ParseLine(const std::string& line, Recipe& recipe, bool& inBlocks) {
    std::istringstream words(StripComment(line));
    std::string word;
    // Blank lines and lines holding just a comment end here.
    if (!(words >> word)) return;
    // These words are tested before the section is looked at, so rate, loudness, blocks and part
    // work anywhere and cannot name a layer or a block.
    if (word == "rate") words >> recipe.rateHz;
    else if (word == "loudness") words >> recipe.loudnessDb;
    else if (word == "blocks") inBlocks = true;
    else if (word == "part") {
        Part part;
        words >> part.name >> part.lengthS;
        recipe.parts.push_back(part);
        // A part line closes the blocks section; without this the layers below it would be read as
        // blocks. Parts and blocks may thus alternate in a recipe.
        inBlocks = false;
    } else if (inBlocks) recipe.blocks.push_back(ParseBlock(words, word));
    else if (!recipe.parts.empty()) recipe.parts.back().layers.push_back(ParseLayer(words, word));
    else throw std::runtime_error("layer outside a part");
}

} // namespace

Recipe ParseRecipe(std::istream& in) {
    Recipe recipe;
    bool inBlocks = false;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        try {
            ParseLine(line, recipe, inBlocks);
        } catch (const std::exception& e) {
            throw std::runtime_error("line " + std::to_string(number) + ": " + e.what());
        }
    }
    return recipe;
}
