/*
 * Measures sounds held as doubles in -1..1 and reads them from WAV data or 8-bit samples. Levels
 * come from short windows of mean power, and the spectrum from averaged Fourier transforms, which
 * the band functions then sum and compare. Powers stay linear until the last step, where Db turns
 * them into decibels; silence ends at a floor of -120.
 */
#include "tools/sounds/Analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <fstream>
#include <stdexcept>

namespace {

double Db(double power) { return power > 0 ? 10 * std::log10(power) : -120; }

// Reads a little-endian number from its highest byte down. The checked at() makes a truncated
// field throw instead of reading past the buffer.
uint32_t Little(const std::vector<char>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b.at(at + static_cast<size_t>(i)));
    return v;
}

// An in-place radix-2 transform without scaling; the size must be a power of two, or the halving
// of indices breaks down.
void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Puts the input in bit-reversed order, with j counting up from the top bit. For n = 8, i = 1
    // pairs with j = 4; swapping only when i < j keeps a pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j |= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Merges transforms of half the length into longer ones, each pass relying on the finished
    // results of the one before.
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> unit(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k, w *= unit) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

} // namespace

Spectrum PowerSpectrum(const std::vector<double>& samples, double rateHz, size_t size) {
    Spectrum s;
    s.binHz = rateHz / static_cast<double>(size);
    // The samples are real, so the upper half of the transform mirrors the lower; size / 2 + 1
    // bins hold everything, up to half the rate.
    s.power.assign(size / 2 + 1, 0);
    std::vector<double> window(size);
    for (size_t i = 0; i < size; ++i)
        window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(size));
    size_t stretches = 0;
    // The first stretch runs even when the sound is too short, its missing samples staying zero.
    // Later ones must fit whole: with size 8192 and 10000 samples, the stretch from 4096 would end
    // at 12288, so one stretch is used.
    for (size_t start = 0; stretches == 0 || start + size <= samples.size(); start += size / 2) {
        std::vector<std::complex<double>> a(size);
        for (size_t i = 0; i < size && start + i < samples.size(); ++i) a[i] = samples[start + i] * window[i];
        Fft(a);
        for (size_t i = 0; i < s.power.size(); ++i) s.power[i] += std::norm(a[i]);
        ++stretches;
    }
    for (double& p : s.power) p /= static_cast<double>(stretches);
    return s;
}

double BandPower(const Spectrum& spectrum, double fromHz, double toHz) {
    double sum = 0;
    for (size_t i = 0; i < spectrum.power.size(); ++i) {
        const double hz = static_cast<double>(i) * spectrum.binHz;
        if (hz >= fromHz && hz < toHz) sum += spectrum.power[i];
    }
    return sum;
}

double HighBandDb(const std::vector<double>& samples, double rateHz, double fromHz) {
    const Spectrum s = PowerSpectrum(samples, rateHz);
    // The bins stop at half the rate, so an upper bound of rateHz takes in the last one although
    // BandPower excludes its bound.
    const double all = BandPower(s, 0, rateHz);
    return all > 0 ? Db(BandPower(s, fromHz, rateHz) / all) : -120;
}

LevelFigures MeasureLevels(const std::vector<double>& samples, double rateHz) {
    LevelFigures f;
    f.seconds = static_cast<double>(samples.size()) / rateHz;
    // At least one sample, or the loop below would never advance at a very low rate.
    auto window = std::max<size_t>(1, static_cast<size_t>(0.05 * rateHz));
    std::vector<double> windows;
    double peak = 0;
    for (size_t start = 0; start < samples.size(); start += window) {
        double sum = 0;
        size_t end = std::min(samples.size(), start + window);
        for (size_t i = start; i < end; ++i) {
            double x = samples[i];
            sum += x * x;
            peak = std::max(peak, std::abs(x));
            if (std::abs(x) >= 0.999) ++f.clippedSamples;
            if (i > 0) f.largestStep = std::max(f.largestStep, std::abs(x - samples[i - 1]));
        }
        // A short last window is still divided by the full length, so a few loud samples at the
        // end cannot pass for the loudest window.
        windows.push_back(sum / static_cast<double>(window));
    }
    double loudest = windows.empty() ? 0 : *std::max_element(windows.begin(), windows.end());
    double activeSum = 0;
    size_t active = 0;
    // A thousandth of the power is 30 dB down. The test for w > 0 keeps a wholly silent sound from
    // counting as active, since its threshold is zero too.
    for (double w : windows)
        if (w > 0 && w >= loudest / 1000) activeSum += w, ++active;
    // Db takes a power, hence the square of the peak amplitude.
    f.peakDb = Db(peak * peak);
    f.loudestWindowDb = Db(loudest);
    f.activeRmsDb = active ? Db(activeSum / static_cast<double>(active)) : -120;
    return f;
}

std::vector<double> FromUnsigned8(const std::vector<uint8_t>& samples) {
    std::vector<double> out;
    for (uint8_t s : samples) out.push_back((s - 128) / 128.0);
    return out;
}

std::vector<double> ReadWav(const std::string& path, double& rateHz) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::string(b.data(), 4) != "RIFF") throw std::runtime_error("not a WAV file");
    uint32_t channels = 1;
    // Walks the chunks after the 12-byte RIFF header. The format chunk has to come before the
    // data, because reading the data returns at once with the channel count known by then.
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string id(b.data() + at, 4);
        uint32_t size = Little(b, at + 4, 4);
        if (id == "fmt ") {
            if (Little(b, at + 22, 2) != 16) throw std::runtime_error("not 16-bit PCM");
            channels = Little(b, at + 10, 2);
            rateHz = Little(b, at + 12, 4);
        } else if (id == "data") {
            std::vector<double> out;
            // A data size larger than the file is cut to what is there, and the loop below takes
            // whole frames only.
            size = std::min<uint32_t>(size, static_cast<uint32_t>(b.size() - at - 8));
            for (size_t i = at + 8; i + 2 * channels <= at + 8 + size; i += 2 * channels) {
                double sum = 0;
                for (uint32_t c = 0; c < channels; ++c) sum += static_cast<int16_t>(Little(b, i + 2 * c, 2)) / 32768.0;
                out.push_back(sum / channels);
            }
            return out;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    throw std::runtime_error("WAV file without data");
}
