// The notation's token expansion and chord names.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace song {

using Phrases = std::map<std::string, std::string>;

// Splits the text into tokens with every ( ... )*N repeated and every $NAME replaced.
std::vector<std::string> Expand(const std::string& text, const Phrases& phrases, int depth = 0);

// Three semitone numbers, lowest first, for a chord name voiced near the octave.
std::vector<int> ChordTones(const std::string& name, int octave);

} // namespace song
