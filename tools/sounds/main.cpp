// pibbets-sounds RECIPE... --out DIR [--wav DIR]: synthesises each recipe NAME.sound into the
// sample file NAME.gld, and with --wav also NAME.wav, the sound as it plays.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "tools/sounds/Play.h"
#include "tools/sounds/Recipe.h"
#include "tools/sounds/Voc.h"

namespace fs = std::filesystem;

// Exit codes are 0 when all recipes succeed, 1 at the first one that throws, and 64 for a bad
// command line. Files written before a failure stay in place.
int main(int argc, char** argv) {
    std::vector<fs::path> recipes;
    fs::path outDir, wavDir;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given last, without its value, fails this test and ends up in the recipe list.
        if (arg == "--out" && i + 1 < argc) outDir = argv[++i];
        else if (arg == "--wav" && i + 1 < argc) wavDir = argv[++i];
        else recipes.emplace_back(arg);
    }
    if (outDir.empty() || recipes.empty()) {
        std::cerr << "usage: pibbets-sounds RECIPE... --out DIR [--wav DIR]\n";
        return 64;
    }
    for (const fs::path& path : recipes) {
        try {
            std::ifstream in(path);
            if (!in) throw std::runtime_error("cannot read");
            CompiledSound sound = CompileRecipe(ParseRecipe(in));
            // Just the stem is kept, so recipes with the same name in different folders share one
            // target and the later one replaces the earlier.
            fs::path target = outDir / (path.stem().string() + ".gld");
            // The stream is a temporary, so the file is closed at the end of this statement.
            std::ofstream(target, std::ios::binary)
                .write(reinterpret_cast<const char*>(sound.file.data()),
                       static_cast<std::streamsize>(sound.file.size()));
            if (!wavDir.empty()) {
                // PlayBlocks gets the block stream alone, so the header is cut off first.
                auto blocks = std::span<const uint8_t>(sound.file).subspan(voc::HeaderBytes);
                PlayedSound played = PlayBlocks(blocks);
                WriteWav((wavDir / (path.stem().string() + ".wav")).string(), played.samples, played.rateHz);
            }
        } catch (const std::exception& e) {
            std::cerr << path.string() << ": " << e.what() << "\n";
            return 1;
        }
    }
    return 0;
}
