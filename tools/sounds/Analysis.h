// Level figures of a sound: what the ear and the clipping check care about.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LevelFigures {
    double seconds = 0;
    double peakDb = -120;          // of full scale
    double loudestWindowDb = -120; // RMS of the loudest 50 ms
    double activeRmsDb = -120;     // RMS over the 50 ms windows within 30 dB of the loudest
    size_t clippedSamples = 0;     // at either end of the range
    double largestStep = 0;        // largest change between two samples, of full scale
};

// Samples in -1..1, where ±1 counts as clipped.
LevelFigures MeasureLevels(const std::vector<double>& samples, double rateHz);
std::vector<double> FromUnsigned8(const std::vector<uint8_t>& samples);

// The mean power spectrum over Hann-windowed stretches of `size` samples (a power of two)
// that overlap by half; bin i is i * binHz. A sound shorter than one stretch is padded.
struct Spectrum {
    double binHz = 0;
    std::vector<double> power;
};
Spectrum PowerSpectrum(const std::vector<double>& samples, double rateHz, size_t size = 8192);
// The power of the bins from fromHz up to (not including) toHz.
double BandPower(const Spectrum& spectrum, double fromHz, double toHz);
// The power above fromHz against the whole, in dB.
double HighBandDb(const std::vector<double>& samples, double rateHz, double fromHz);

// Mono or the mean of the channels of a 16-bit PCM WAV file.
std::vector<double> ReadWav(const std::string& path, double& rateHz);
