// pibbets-intro RECIPE FONT OUT: draws the rollercoaster ride of the recipe and writes it as the
// intro's FLI animation.
#include <fstream>
#include <iostream>

#include "fli/FliWriter.h"
#include "tools/intro/Ride.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: pibbets-intro RECIPE FONT OUT\n";
        return 64;
    }
    try {
        std::ifstream in(argv[1]);
        if (!in) throw std::runtime_error("cannot read");
        RideRecipe recipe = ParseRideRecipe(in);
        LetterRideCaption(recipe, ReadFont(argv[2]));
        std::vector<FliFrame> frames;
        for (int i = 0; i < recipe.frames; ++i)
            frames.push_back(
                FliFrame{RenderRideFrame(recipe, static_cast<double>(i) / recipe.frames), MakeRidePalette(recipe)});
        std::vector<uint8_t> file = EncodeFli(frames, recipe.speed);
        std::ofstream out(argv[3], std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[3]);
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
