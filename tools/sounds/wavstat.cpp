// pibbets-wavstat [--window FROM TO] FILE.wav...: the level figures of each file, to look at a
// render or a capture; with --window, of the stretch from second FROM to second TO of each.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "tools/sounds/Analysis.h"

int main(int argc, char** argv) {
    double fromS = 0, toS = -1;
    int first = 1;
    if (argc > 3 && std::string(argv[1]) == "--window") {
        fromS = std::atof(argv[2]);
        toS = std::atof(argv[3]);
        first = 4;
    }
    for (int i = first; i < argc; ++i) {
        try {
            double rateHz = 0;
            std::vector<double> samples = ReadWav(argv[i], rateHz);
            if (toS >= 0) {
                const auto end = std::min(samples.size(), static_cast<size_t>(toS * rateHz));
                const auto begin = std::min(end, static_cast<size_t>(fromS * rateHz));
                samples = std::vector<double>(samples.begin() + static_cast<long>(begin),
                                              samples.begin() + static_cast<long>(end));
            }
            LevelFigures f = MeasureLevels(samples, rateHz);
            std::printf("%-28s %7.2f s  peak %6.1f dB  loudest 50 ms %6.1f dB  active %6.1f dB  "
                        "clipped %zu  step %.2f  above 10 kHz %6.1f dB\n",
                        argv[i], f.seconds, f.peakDb, f.loudestWindowDb, f.activeRmsDb, f.clippedSamples, f.largestStep,
                        HighBandDb(samples, rateHz, 10'000));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
            return 1;
        }
    }
    return 0;
}
