// The card's output stage, as the mixer's `card` filter has it: what a listener heard from the
// card's jack rather than what its converters put out.
//
// DSP: the samples are resampled band-limited (a windowed sinc, 0.44 of the DSP's rate at half
// amplitude, at least 60 dB down from its Nyquist frequency on, so no images of the held
// samples reach the mix), then pass the card's fixed output low-pass: second order, Butterworth,
// 3.2 kHz. FM: the chip's converter holds each sample (as the mixer's averaging has it), then an
// op-amp stage of first order at 8 kHz.
//
// Everything is integer arithmetic (the kernel is a table worked out at compile time), so a
// capture is the same on every run and host. The kernel is causal: a frame takes only samples
// that started at or before its moment, so the DSP's sound reaches the mix KernelHalfWidth
// sample periods late, as any linear-phase filter delays it.
#pragma once

#include <cstdint>
#include <vector>

struct PcmSegment;

enum class AudioFilter : uint8_t { Card, Off };

constexpr int KernelHalfWidth = 20;       // in sample periods (or frames, whichever is longer)
constexpr int64_t DspCornerHz = 3'200;    // the card's output low-pass
constexpr int64_t FmCornerHz = 8'000;     // the FM chip's output stage
constexpr int AnalogCoefficientBits = 28; // fixed point of the filters' coefficients
constexpr int AnalogFractionBits = 8;     // and of their signals

// A second-order section (first order when b2 and a2 are 0) with its state: the bilinear
// image, at the mix's rate, of an analog low-pass.
struct AnalogLowPass {
    int64_t b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    int64_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void Run(std::vector<int32_t>& frames);
    bool AtRest() const { return x1 == 0 && x2 == 0 && y1 == 0 && y2 == 0; }
    bool operator==(const AnalogLowPass&) const = default;
};

AnalogLowPass DspOutputFilter();
AnalogLowPass FmOutputFilter();

// Adds the segment's band-limited sound to frames firstFrame .. firstFrame + mix.size() - 1.
void MixSegmentBandLimited(const PcmSegment& s, int64_t firstFrame, std::vector<int32_t>& mix);
// The first frame the segment no longer reaches.
int64_t BandLimitedEndFrame(const PcmSegment& s);
