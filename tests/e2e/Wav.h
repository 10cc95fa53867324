// Reads the samples of a 16-bit PCM WAV file (channels interleaved) for checks of loudness.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Loads a whole file into memory, walks its RIFF chunks and keeps the channel count, rate and
// samples, from which length and loudness are worked out on demand. An unreadable or non-RIFF file
// gives an empty WavSound, whose measures are all 0.
struct WavSound {
    uint32_t rateHz = 0;
    uint16_t channels = 0;
    std::vector<int16_t> samples;
    double Seconds() const { return channels ? static_cast<double>(samples.size()) / channels / rateHz : 0; }
    double Rms() const {
        double sum = 0;
        for (const int16_t s : samples) sum += static_cast<double>(s) * s;
        return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
    }
    int Peak() const {
        int peak = 0;
        // Widened to int first, so -32768 counts as 32768, which int16_t cannot hold.
        for (const int16_t s : samples) peak = std::max(peak, std::abs(int{s}));
        return peak;
    }
};

inline WavSound ReadWav(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    // Low byte first: 0x44 0xAC reads as 0xAC44, 44100.
    const auto word = [&](size_t at) { return static_cast<uint32_t>(b[at] | (b[at + 1] << 8)); };
    const auto dword = [&](size_t at) { return word(at) | (word(at + 2) << 16); };
    WavSound wav;
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF") return wav;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
        // Cut to the bytes left, so a data chunk claiming more than the file holds yields what is
        // there.
        const size_t size = std::min<size_t>(dword(at + 4), b.size() - at - 8);
        if (id == "fmt ") {
            wav.channels = static_cast<uint16_t>(word(at + 10));
            wav.rateHz = dword(at + 12);
        } else if (id == "data") {
            for (size_t i = 0; i + 1 < size; i += 2) wav.samples.push_back(static_cast<int16_t>(word(at + 8 + i)));
        }
        // Chunks are padded to even length: a size of 5 moves on 14 bytes, header included.
        at += 8 + size + (size & 1);
    }
    return wav;
}
