/*
 * Renders a part by adding its layers, sample by sample, into one zeroed buffer. RenderPart hands
 * melody layers to RenderMelody, which lays notes end to end, and the others to RenderLayer, where
 * a source passes through the filters and is scaled by gain and envelope. What must survive from
 * one sample to the next sits in a Voice made afresh for each layer or note. The sum is not
 * limited here, so overlapping layers can exceed full scale.
 */
#include "tools/sounds/Synth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double EdgeFadeS = 0.005;

// Zero-delay-feedback state-variable filter: stable for every cutoff below half the rate, so a
// sweep may go anywhere.
struct Svf {
    // Integrator memories, carried from sample to sample; zero is a filter at rest.
    double ic1 = 0, ic2 = 0;
    struct Out {
        double low, band, high;
    };
    Out Run(double x, double cutoffHz, double q, double rateHz) {
        // The tangent grows without bound at half the rate, so the cutoff is capped just below it:
        // 5402 Hz at a rate of 11025.
        double g = std::tan(Pi * std::min(cutoffHz, rateHz * 0.49) / rateHz);
        double k = 1.0 / q;
        double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        double v3 = x - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        // Both states change only after v1 and v2 are found, since those need the old values.
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        // Scaling the band by k gives it a gain of 1 at the cutoff whatever q is, and the three
        // outputs add up to x.
        return {v2, k * v1, x - k * v1 - v2};
    }
};

double RaisedCosine(double x) { return x <= 0 ? 0 : x >= 1 ? 1 : 0.5 - 0.5 * std::cos(Pi * x); }

double Envelope(const Layer& layer, double t, double lengthS) {
    double level = layer.attackS > 0 ? RaisedCosine(t / layer.attackS) : 1.0;
    double decayStart = layer.attackS + layer.holdS;
    // With a 3 ms attack, no hold and a decay of 0.1 s, the level is down to 37% at 0.103 s.
    if (layer.decayS > 0 && t > decayStart) level *= std::exp(-(t - decayStart) / layer.decayS);
    // A short sound spends at most a quarter of its length fading: 2 ms for one of 8 ms.
    double fade = std::min(EdgeFadeS, lengthS / 4);
    return level * RaisedCosine((lengthS - t) / fade);
}

// Band-limited waveforms by their harmonics, so nothing folds back below the rate's half.
double Harmonics(const std::string& wave, double phase, double freqHz, double rateHz) {
    if (wave == "sine") return std::sin(phase);
    // At 11025 and 440 Hz this gives 11 harmonics. The inner max prevents a division by zero, the
    // outer one keeps at least the fundamental.
    int count = std::max(1, static_cast<int>(0.45 * rateHz / std::max(freqHz, 1.0)));
    double sum = 0;
    for (int k = 1; k <= count; ++k) {
        if (wave == "saw" || wave == "voice") sum += std::sin(k * phase) / k;
        else if (k % 2 == 1 && wave == "square") sum += std::sin(k * phase) / k;
        else if (k % 2 == 1 && wave == "triangle") sum += ((k / 2) % 2 ? -1.0 : 1.0) * std::sin(k * phase) / (k * k);
    }
    // The odd 1/k² terms add up to about 1.23, which 0.81 brings back to 1.
    return wave == "triangle" ? sum * 0.81 : sum * 0.6;
}

struct Vowel {
    double f1, f2, f3;
};
const std::map<char, Vowel> Vowels = {
    {'a', {800, 1200, 2500}}, {'e', {450, 1900, 2550}}, {'i', {300, 2250, 2950}},
    {'o', {500, 850, 2450}},  {'u', {330, 700, 2350}},
};

// Characters outside the table are skipped, so separators are free. The vowels are spaced evenly:
// "i>a>o" at 0.25 is halfway from i to a, with f1 = sqrt(300 * 800), about 490 Hz.
Vowel VowelAt(const std::string& path, double fraction) {
    std::vector<Vowel> points;
    for (char c : path)
        if (Vowels.count(c)) points.push_back(Vowels.at(c));
    if (points.empty()) throw std::runtime_error("voice without vowels");
    Sweep f1, f2, f3;
    for (const Vowel& v : points) {
        f1.points.push_back(v.f1);
        f2.points.push_back(v.f2);
        f3.points.push_back(v.f3);
    }
    return {f1.At(fraction), f2.At(fraction), f3.At(fraction)};
}

// Each filter needs an Svf of its own, as sharing one would mix their histories.
struct Voice {
    double phase = 0;
    double brown = 0;
    uint32_t noise = 1;
    Svf lowpass, highpass, bandpass, formant[3];
};

double WhiteNoise(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits become a value from -1 to just under 1; the low bits of such a generator
    // repeat after short periods. The same seed gives the same noise.
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
}

double Source(const Layer& layer, Voice& v, double freqHz, double fraction, double rateHz) {
    if (layer.kind == "noise") return WhiteNoise(v.noise);
    if (layer.kind == "brown") {
        // The 0.98 leak stops the sum from wandering off, and 0.2 settles it at an RMS near 0.58,
        // about that of the white noise.
        v.brown = 0.98 * v.brown + 0.2 * WhiteNoise(v.noise);
        return v.brown;
    }
    double out = Harmonics(layer.kind, v.phase, freqHz, rateHz);
    if (layer.kind == "voice") {
        Vowel f = VowelAt(layer.vowels, fraction);
        // The formants run side by side on the same input, since out is replaced only after all
        // three have read it. Centre over bandwidth gives q: 800 / 90 is about 8.9.
        out = v.formant[0].Run(out, f.f1, f.f1 / 90, rateHz).band * 1.0 +
              v.formant[1].Run(out, f.f2, f.f2 / 110, rateHz).band * 0.55 +
              v.formant[2].Run(out, f.f3, f.f3 / 140, rateHz).band * 0.3;
    }
    return out;
}

// The filters run in series and share q; an empty sweep leaves its filter out.
double Filters(const Layer& layer, Voice& v, double x, double fraction, double rateHz) {
    if (!layer.lowpassHz.Empty()) x = v.lowpass.Run(x, layer.lowpassHz.At(fraction), layer.q, rateHz).low;
    if (!layer.highpassHz.Empty()) x = v.highpass.Run(x, layer.highpassHz.At(fraction), layer.q, rateHz).high;
    if (!layer.bandpassHz.Empty()) x = v.bandpass.Run(x, layer.bandpassHz.At(fraction), layer.q, rateHz).band;
    return x;
}

void RenderLayer(const Layer& layer, double lengthS, double rateHz, std::vector<double>& out) {
    Voice v;
    v.noise = layer.seed;
    auto first = static_cast<size_t>(layer.startS * rateHz);
    auto count = static_cast<size_t>(lengthS * rateHz);
    // Samples past the end of the buffer are dropped, so a layer may be longer than the room left.
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        double t = static_cast<double>(i) / rateHz;
        double fraction = t / lengthS;
        double freqHz = layer.freqHz.At(fraction);
        if (layer.vibratoHz > 0)
            freqHz *= std::pow(2.0, layer.vibratoSemitones / 12 * std::sin(2 * Pi * layer.vibratoHz * t));
        double x = Filters(layer, v, Source(layer, v, freqHz, fraction, rateHz), fraction, rateHz);
        out[first + i] += x * layer.gain.At(fraction) * Envelope(layer, t, lengthS);
        // Adding up the phase keeps the wave continuous while the pitch moves, which freqHz * t
        // would not. Wrapping at a full turn leaves the harmonics unchanged, as they are whole
        // multiples.
        v.phase = std::fmod(v.phase + 2 * Pi * freqHz / rateHz, 2 * Pi);
    }
}

// Higher partials die sooner, by exp(-3kt); the lowest fades only through the caller's envelope.
// Partials too high for the rate are left out: at 11025, a 1000 Hz note keeps the first two.
double BellTone(double t, double freqHz, double rateHz) {
    static const double Ratios[] = {1.0, 2.76, 5.40, 8.93};
    static const double Levels[] = {1.0, 0.45, 0.22, 0.1};
    double sum = 0;
    for (int k = 0; k < 4; ++k)
        if (freqHz * Ratios[k] < 0.45 * rateHz)
            sum += Levels[k] * std::exp(-t * 3.0 * k) * std::sin(2 * Pi * freqHz * Ratios[k] * t);
    return sum * 0.6;
}

void RenderMelody(const Layer& layer, double rateHz, std::vector<double>& out) {
    std::istringstream in(layer.notes);
    std::string token;
    // At 120 beats a minute a beat is 0.5 s, so "E5/2" lasts 1 s.
    double beatS = 60.0 / layer.tempoBpm;
    double at = layer.startS;
    while (in >> token) {
        auto slash = token.find('/');
        if (slash == std::string::npos) throw std::runtime_error("note without length: " + token);
        double lengthS = std::stod(token.substr(slash + 1)) * beatS;
        double freqHz = NoteHz(token.substr(0, slash));
        if (freqHz > 0) {
            Layer note = layer;
            note.kind = layer.wave == "bell" ? "sine" : layer.wave;
            note.startS = at;
            // One point holds the pitch for the whole note. The gain and filter sweeps start again
            // with each note, because RenderLayer measures its fraction over the note's length.
            note.freqHz = Sweep{{freqHz}};
            if (layer.wave == "bell") {
                auto first = static_cast<size_t>(at * rateHz);
                for (size_t i = 0; i < static_cast<size_t>(lengthS * rateHz) && first + i < out.size(); ++i) {
                    double t = static_cast<double>(i) / rateHz;
                    out[first + i] += BellTone(t, freqHz, rateHz) * layer.gain.At(0) * Envelope(layer, t, lengthS);
                }
            } else {
                RenderLayer(note, lengthS, rateHz, out);
            }
        }
        // Rests advance the time too, although they add no samples.
        at += lengthS;
    }
}

} // namespace

double Sweep::At(double fraction) const {
    if (points.empty()) return 0;
    if (points.size() == 1) return points[0];
    double position = std::clamp(fraction, 0.0, 1.0) * static_cast<double>(points.size() - 1);
    // Stopping at the last segment lets a fraction of 1 reach the final point without reading
    // beyond it.
    size_t i = std::min(static_cast<size_t>(position), points.size() - 2);
    double f = position - static_cast<double>(i), a = points[i], b = points[i + 1];
    // From 200 to 800 the midpoint is 400, not 500; a zero or negative end would break the ratio.
    if (a > 0 && b > 0) return a * std::pow(b / a, f);
    return a + (b - a) * f;
}

double NoteHz(const std::string& name) {
    if (name == "-") return 0;
    static const std::map<char, int> Steps = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                              {'G', -2}, {'A', 0},  {'B', 2}};
    if (name.size() < 2 || !Steps.count(name[0])) throw std::runtime_error("bad note: " + name);
    // Semitones are counted from the A of the same octave: C5 is -9 + 12 = 3 above A4, or 523.25
    // Hz.
    int semitone = Steps.at(name[0]);
    size_t i = 1;
    if (name[i] == '#') semitone += 1, ++i;
    else if (name[i] == 'b') semitone -= 1, ++i;
    // A missing octave, as in "C#", makes stoi throw.
    int octave = std::stoi(name.substr(i));
    return 440.0 * std::pow(2.0, (semitone + 12 * (octave - 4)) / 12.0);
}

std::vector<double> RenderPart(const Part& part, double rateHz) {
    std::vector<double> out(static_cast<size_t>(part.lengthS * rateHz), 0.0);
    for (const Layer& layer : part.layers) {
        if (layer.kind == "melody") {
            RenderMelody(layer, rateHz, out);
            continue;
        }
        // A layer starting at 0.2 s in a part of 0.5 s gets 0.3 s by default.
        double lengthS = layer.lengthS > 0 ? layer.lengthS : part.lengthS - layer.startS;
        RenderLayer(layer, lengthS, rateHz, out);
    }
    return out;
}
