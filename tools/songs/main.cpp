// pibbets-songs SONG... --out DIR: writes each song NAME.song in the tracker notation as the
// module NAME.mus.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "tools/songs/Notation.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::vector<fs::path> songs;
    fs::path outDir;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) outDir = argv[++i];
        else songs.emplace_back(arg);
    }
    if (outDir.empty() || songs.empty()) {
        std::cerr << "usage: pibbets-songs SONG... --out DIR\n";
        return 64;
    }
    for (const fs::path& path : songs) {
        try {
            std::ifstream in(path);
            if (!in) throw std::runtime_error("cannot read");
            // The module is built in full before the output file is opened, so a song that fails
            // to parse leaves no half-written .mus behind.
            std::vector<uint8_t> module = song::WriteModule(song::ParseNotation(in));
            // The output name keeps the stem alone: a/tune.song becomes tune.mus in DIR, and of
            // two songs with the same stem the later one overwrites the earlier.
            std::ofstream(outDir / (path.stem().string() + ".mus"), std::ios::binary)
                .write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
        } catch (const std::exception& e) {
            // The first failure ends the run; modules written before it stay on disk.
            std::cerr << path.string() << ": " << e.what() << "\n";
            return 1;
        }
    }
    return 0;
}
