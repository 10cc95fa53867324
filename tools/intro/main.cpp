// pibbets-intro RECIPE FONT OUT [TEXTS OUT]: draws the rollercoaster ride of the recipe and
// writes it as the intro's FLI animation; given a file of translated texts, the same ride
// again with the caption translated.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "fli/FliWriter.h"
#include "tools/content/Recipe.h"
#include "tools/intro/Ride.h"

namespace {

void WriteRide(RideRecipe recipe, const Font& font, const std::filesystem::path& path) {
    LetterRideCaption(recipe, font);
    std::vector<FliFrame> frames;
    for (int i = 0; i < recipe.frames; ++i)
        frames.push_back(
            FliFrame{RenderRideFrame(recipe, static_cast<double>(i) / recipe.frames), MakeRidePalette(recipe)});
    std::vector<uint8_t> file = EncodeFli(frames, recipe.speed);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) {
        std::cerr << "usage: pibbets-intro RECIPE FONT OUT [TEXTS OUT]\n";
        return 64;
    }
    try {
        std::ifstream in(argv[1]);
        if (!in) throw std::runtime_error("cannot read");
        RideRecipe recipe = ParseRideRecipe(in);
        const Font font = ReadFont(argv[2]);
        WriteRide(recipe, font, argv[3]);
        if (argc == 6) {
            const std::map<std::string, std::string> texts = ReadTexts(argv[4]);
            const auto text = texts.find(recipe.caption);
            if (text == texts.end()) throw std::runtime_error("no translation of \"" + recipe.caption + "\"");
            recipe.caption = text->second;
            WriteRide(recipe, font, argv[5]);
        }
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
