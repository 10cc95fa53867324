// pibbets-wavstat FILE.wav...: the level figures of each file, to look at a render or a capture.
#include <cstdio>
#include <exception>
#include <vector>

#include "tools/sounds/Analysis.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        try {
            double rateHz = 0;
            std::vector<double> samples = ReadWav(argv[i], rateHz);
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
