// pibbets-intro OUT: draws the rollercoaster ride and writes it as the intro's FLI animation.
#include <fstream>
#include <iostream>

#include "fli/FliWriter.h"
#include "tools/intro/Ride.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: pibbets-intro OUT\n";
        return 64;
    }
    std::vector<FliFrame> frames;
    for (int i = 0; i < RideFrames; ++i)
        frames.push_back(FliFrame{RenderRideFrame(static_cast<double>(i) / RideFrames), MakeRidePalette()});
    std::vector<uint8_t> file = EncodeFli(frames, RideSpeed);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out) {
        std::cerr << argv[1] << ": cannot write\n";
        return 1;
    }
    return 0;
}
