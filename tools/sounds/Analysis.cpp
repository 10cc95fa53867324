#include "tools/sounds/Analysis.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace {

double Db(double power) { return power > 0 ? 10 * std::log10(power) : -120; }

uint32_t Little(const std::vector<char>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b.at(at + static_cast<size_t>(i)));
    return v;
}

} // namespace

LevelFigures MeasureLevels(const std::vector<double>& samples, double rateHz) {
    LevelFigures f;
    f.seconds = static_cast<double>(samples.size()) / rateHz;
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
        windows.push_back(sum / static_cast<double>(window));
    }
    double loudest = windows.empty() ? 0 : *std::max_element(windows.begin(), windows.end());
    double activeSum = 0;
    size_t active = 0;
    for (double w : windows)
        if (w > 0 && w >= loudest / 1000) activeSum += w, ++active;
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
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string id(b.data() + at, 4);
        uint32_t size = Little(b, at + 4, 4);
        if (id == "fmt ") {
            if (Little(b, at + 22, 2) != 16) throw std::runtime_error("not 16-bit PCM");
            channels = Little(b, at + 10, 2);
            rateHz = Little(b, at + 12, 4);
        } else if (id == "data") {
            std::vector<double> out;
            size = std::min<uint32_t>(size, static_cast<uint32_t>(b.size() - at - 8));
            for (size_t i = at + 8; i + 2 * channels <= at + 8 + size; i += 2 * channels) {
                double sum = 0;
                for (uint32_t c = 0; c < channels; ++c) sum += static_cast<int16_t>(Little(b, i + 2 * c, 2)) / 32768.0;
                out.push_back(sum / channels);
            }
            return out;
        }
        at += 8 + size + (size & 1);
    }
    throw std::runtime_error("WAV file without data");
}
