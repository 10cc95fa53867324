// The effect synthesiser: layers of sources with envelopes, pitch sweeps and filters, rendered
// into one part of a sound at the rate the card will play it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A value that moves through its points in equal steps of time, exponentially between two
// positive points (pitches and cutoffs sound even that way), linearly otherwise.
struct Sweep {
    std::vector<double> points;
    double At(double fraction) const;
    bool Empty() const { return points.empty(); }
};

struct Layer {
    std::string kind;          // sine, triangle, saw, square, noise, brown, voice, melody
    std::string wave = "sine"; // the waveform of a melody's notes (sine, triangle, square, bell)
    double startS = 0;
    double lengthS = 0; // 0: to the end of the part
    Sweep freqHz{{440}};
    Sweep gain{{1}};
    double attackS = 0.003;
    double holdS = 0;
    double decayS = 0; // time constant of the exponential decay; 0 holds the level
    Sweep lowpassHz, highpassHz, bandpassHz;
    double q = 0.7;
    std::string vowels; // voice: a vowel path such as "i>a>o>u"
    double vibratoHz = 0;
    double vibratoSemitones = 0;
    uint32_t seed = 1;
    std::string notes; // melody: "C5/1 -/1 E5/2", lengths in beats
    double tempoBpm = 120;
};

struct Part {
    std::string name;
    double lengthS = 0;
    std::vector<Layer> layers;
};

// Samples in -1..1; every layer starts and ends at rest, so a part has no clicks at its edges.
std::vector<double> RenderPart(const Part& part, double rateHz);

// Pitch of a note name such as "C5", "F#3" or "Bb4" (A4 = 440 Hz); 0 for a rest "-".
double NoteHz(const std::string& name);
