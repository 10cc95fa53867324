// A sound's recipe: the parts to synthesise and the blocks that play them.
//
//   rate 11025                 playing rate (the nearest time constant's)
//   loudness -12               RMS of the loudest 50 ms, in dB of full scale
//   part NAME SECONDS          then one layer a line: KIND key value ...
//   blocks                     then one block a line:
//     sound NAME [adpcm] [split BYTES]   sound data (split: the rest in continuation blocks)
//     format NAME                        sound data with a format header
//     silence SECONDS | marker N | text WORDS... | repeat PASSES | endrepeat
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "tools/sounds/Synth.h"

struct BlockStep {
    std::string op;
    std::string name;
    double seconds = 0;
    uint32_t number = 0;
    bool adpcm = false;
    uint32_t splitBytes = 0;
};

struct Recipe {
    double rateHz = 11025;
    double loudnessDb = -12;
    std::vector<Part> parts;
    std::vector<BlockStep> blocks;
};

Recipe ParseRecipe(std::istream& in);

struct CompiledSound {
    std::vector<uint8_t> file;
    double playRateHz = 0;
};

CompiledSound CompileRecipe(const Recipe& recipe);
