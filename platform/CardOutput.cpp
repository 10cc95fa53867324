#include "platform/CardOutput.h"

#include <algorithm>
#include <array>

#include "platform/Mixer.h"

namespace {

// Compile-time arithmetic with + - * / only: the constant evaluator rounds every step the same
// way on every host, which a library's sin or tan need not.
constexpr double Pi = 3.14159265358979323846;

constexpr double Floor(double x) {
    const auto whole = static_cast<double>(static_cast<int64_t>(x));
    return whole > x ? whole - 1 : whole;
}

// sin(pi y)
constexpr double SinPi(double y) {
    y -= 2 * Floor((y + 1) / 2); // -1 <= y < 1
    if (y > 0.5) y = 1 - y;
    if (y < -0.5) y = -1 - y;
    const double x = Pi * y, x2 = x * x;
    double term = x, sum = x;
    for (int n = 1; n < 14; ++n) {
        term *= -x2 / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

constexpr double TanPi(double y) { return SinPi(y) / SinPi(y + 0.5); }

constexpr double Sqrt(double x) {
    if (x <= 0) return 0;
    double r = x > 1 ? x : 1;
    for (int i = 0; i < 64; ++i) r = (r + x / r) / 2;
    return r;
}

// The modified Bessel function of the first kind, order 0.
constexpr double BesselI0(double x) {
    double term = 1, sum = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

constexpr int64_t ToFixed(double c, int bits) {
    const double scaled = c * static_cast<double>(int64_t{1} << bits);
    return static_cast<int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}

constexpr int Taps = 2 * KernelHalfWidth;
constexpr int Phases = 256;           // rows of the table per kernel unit, linearly interpolated between
constexpr double KernelCutoff = 0.44; // of the sample rate, at half amplitude
constexpr double KaiserBeta = 6.0;    // about 63 dB of stopband
// 14 bits keep a frame's sum of 40 products of 16-bit samples within 32 bits, whatever the
// samples: the taps' magnitudes add up to less than 2.
constexpr int KernelBits = 14;
constexpr int PositionBits = 24; // kernel positions in units of 1/2^24 of a kernel unit
constexpr int FractionBits = PositionBits - 8;
static_assert(Phases == 1 << (PositionBits - FractionBits));

using KernelRow = std::array<int16_t, Taps>;
using KernelTable = std::array<KernelRow, Phases + 1>;

// The kernel at u kernel units after a sample, centred on KernelHalfWidth.
constexpr double KernelAtUnits(double u) {
    const double x = u - KernelHalfWidth;
    const double r = x / KernelHalfWidth;
    const double window = BesselI0(KaiserBeta * Sqrt(1 - r * r)) / BesselI0(KaiserBeta);
    const double sinc = x == 0 ? 1 : SinPi(2 * KernelCutoff * x) / (Pi * 2 * KernelCutoff * x);
    return 2 * KernelCutoff * sinc * window;
}

// Row p holds the taps of a frame whose newest sample started p / Phases of a unit before it,
// oldest first: entry k is the kernel at p / Phases + (Taps - 1 - k). Each row adds up to
// exactly 1 (its largest tap takes what rounding left), so a steady level stays steady
// whatever the phase.
constexpr KernelTable MakeKernel() {
    KernelTable table{};
    for (int p = 0; p <= Phases; ++p) {
        std::array<double, Taps> h{};
        double sum = 0;
        for (int k = 0; k < Taps; ++k) {
            h[static_cast<size_t>(k)] = KernelAtUnits(static_cast<double>(p) / Phases + (Taps - 1 - k));
            sum += h[static_cast<size_t>(k)];
        }
        KernelRow& row = table[static_cast<size_t>(p)];
        int64_t total = 0;
        size_t largest = 0;
        for (size_t k = 0; k < Taps; ++k) {
            row[k] = static_cast<int16_t>(ToFixed(h[k] / sum, KernelBits));
            total += row[k];
            if (h[k] > h[largest]) largest = k;
        }
        row[largest] = static_cast<int16_t>(row[largest] + ((int64_t{1} << KernelBits) - total));
    }
    return table;
}

constexpr KernelTable Kernel = MakeKernel();

constexpr bool SumsFitIn32Bits() {
    for (const KernelRow& row : Kernel) {
        int64_t magnitude = 0;
        for (const int16_t tap : row) magnitude += tap < 0 ? -tap : tap;
        if (magnitude * 32768 >= int64_t{1} << 31) return false;
    }
    return true;
}
static_assert(SumsFitIn32Bits());

// The kernel at a position (below Taps units) after a sample.
int64_t KernelAt(int64_t position) {
    const auto row = static_cast<size_t>((position >> FractionBits) & (Phases - 1));
    const auto k = static_cast<size_t>(Taps - 1 - (position >> PositionBits));
    const int64_t fraction = position & ((int64_t{1} << FractionBits) - 1);
    const int64_t a = Kernel[row][k], b = Kernel[row + 1][k];
    return a + (((b - a) * fraction) >> FractionBits);
}

// The kernel's unit: a sample period, or a frame for DSP rates above the mix's own, so that
// nothing above the mix's Nyquist frequency folds back into it.
int64_t UnitTicks(const PcmSegment& s) { return std::max(s.periodNs * PcmTicksPerNs, MixerFrameTicks); }

// The last sample that starts before the segment's end.
int64_t LastSample(const PcmSegment& s) {
    const int64_t period = s.periodNs * PcmTicksPerNs;
    const int64_t begun = ((s.endNs - s.startNs) * PcmTicksPerNs + period - 1) / period;
    return std::min(begun, static_cast<int64_t>(s.samples.size())) - 1;
}

constexpr int64_t Round(int64_t value, int bits) { return (value + (int64_t{1} << (bits - 1))) >> bits; }

struct LowPassCoefficients {
    double b0, b1, b2, a1, a2;
};

// Bilinear transform with the corner pre-warped, so it stays where the analog filter has it.
constexpr LowPassCoefficients SecondOrder(double cornerHz, double q) {
    const double k = TanPi(cornerHz / MixerRateHz);
    const double norm = 1 / (1 + k / q + k * k);
    return {k * k * norm, 2 * k * k * norm, k * k * norm, 2 * (k * k - 1) * norm, (1 - k / q + k * k) * norm};
}

constexpr LowPassCoefficients FirstOrder(double cornerHz) {
    const double k = TanPi(cornerHz / MixerRateHz);
    return {k / (1 + k), k / (1 + k), 0, (k - 1) / (1 + k), 0};
}

constexpr AnalogLowPass FromCoefficients(LowPassCoefficients c) {
    AnalogLowPass f;
    f.b0 = ToFixed(c.b0, AnalogCoefficientBits), f.b1 = ToFixed(c.b1, AnalogCoefficientBits);
    f.b2 = ToFixed(c.b2, AnalogCoefficientBits), f.a1 = ToFixed(c.a1, AnalogCoefficientBits);
    f.a2 = ToFixed(c.a2, AnalogCoefficientBits);
    return f;
}

constexpr double ButterworthQ = 0.70710678118654752;
constexpr AnalogLowPass DspFilter = FromCoefficients(SecondOrder(DspCornerHz, ButterworthQ));
constexpr AnalogLowPass FmFilter = FromCoefficients(FirstOrder(FmCornerHz));

} // namespace

AnalogLowPass DspOutputFilter() { return DspFilter; }
AnalogLowPass FmOutputFilter() { return FmFilter; }

void AnalogLowPass::Run(std::vector<int32_t>& frames) {
    if (AtRest() && std::all_of(frames.begin(), frames.end(), [](int32_t v) { return v == 0; })) return;
    for (int32_t& frame : frames) {
        const int64_t x = int64_t{frame} << AnalogFractionBits;
        const int64_t y = Round(b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2, AnalogCoefficientBits);
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        frame = static_cast<int32_t>(Round(y, AnalogFractionBits));
    }
}

int64_t BandLimitedEndFrame(const PcmSegment& s) {
    const int64_t last = s.startNs * PcmTicksPerNs + LastSample(s) * s.periodNs * PcmTicksPerNs;
    const int64_t reach = last + 2 * KernelHalfWidth * UnitTicks(s);
    return (reach + MixerFrameTicks - 1) / MixerFrameTicks;
}

namespace {

// Source rates above the mix's own: the kernel, a frame wide a unit, is read tap by tap.
void MixDenseSegment(const PcmSegment& s, int64_t fromFrame, int64_t endFrame, int64_t firstFrame,
                     std::vector<int32_t>& mix) {
    const int64_t start = s.startNs * PcmTicksPerNs, period = s.periodNs * PcmTicksPerNs;
    const int64_t unit = UnitTicks(s), last = LastSample(s);
    const int64_t span = int64_t{Taps} << PositionBits;
    const int64_t step = (period << PositionBits) / unit;
    for (int64_t k = fromFrame; k < endFrame; ++k) {
        const int64_t now = k * MixerFrameTicks;
        const int64_t newest = std::min(last, (now - start) / period);
        int64_t position = ((now - start - newest * period) << PositionBits) / unit;
        int64_t sum = 0;
        for (int64_t j = newest; j >= 0 && position < span; --j, position += step)
            sum += s.samples[static_cast<size_t>(j)] * KernelAt(position);
        mix[static_cast<size_t>(k - firstFrame)] += static_cast<int32_t>(Round(sum / unit * period, KernelBits));
    }
}

} // namespace

// Frame k stands for the moment k * MixerFrameTicks; it takes the samples of the Taps kernel
// units before it. At the DSP's own rates a unit is a sample period, so every frame takes two
// rows of the table whole and interpolates between their sums.
void MixSegmentBandLimited(const PcmSegment& s, int64_t firstFrame, std::vector<int32_t>& mix) {
    const int64_t last = LastSample(s);
    if (last < 0) return;
    const int64_t start = s.startNs * PcmTicksPerNs, period = s.periodNs * PcmTicksPerNs;
    const int64_t fromFrame = std::max(firstFrame, (start + MixerFrameTicks - 1) / MixerFrameTicks);
    const int64_t endFrame = std::min(firstFrame + static_cast<int64_t>(mix.size()), BandLimitedEndFrame(s));
    if (fromFrame >= endFrame) return;
    if (UnitTicks(s) != period) return MixDenseSegment(s, fromFrame, endFrame, firstFrame, mix);
    // Positions from ticks by one multiplication: ticks * 2^56 / period, shifted down by 32.
    const int64_t inverse = (int64_t{1} << (PositionBits + 32)) / period;
    int64_t newest = std::min(last, (fromFrame * MixerFrameTicks - start) / period);
    int64_t sinceNewest = fromFrame * MixerFrameTicks - start - newest * period;
    for (int64_t k = fromFrame; k < endFrame; ++k) {
        const int64_t position = (sinceNewest * inverse) >> 32;
        const int64_t skipped = position >> PositionBits; // whole units past the last sample
        const int64_t count = std::min<int64_t>(Taps - skipped, newest + 1);
        if (count > 0) {
            const auto row = static_cast<size_t>((position >> FractionBits) & (Phases - 1));
            const int64_t fraction = position & ((int64_t{1} << FractionBits) - 1);
            const auto first = static_cast<size_t>(Taps - skipped - count);
            const int16_t* x = s.samples.data() + (newest - count + 1);
            const int16_t* a = Kernel[row].data() + first;
            const int16_t* b = Kernel[row + 1].data() + first;
            int32_t sumA = 0, sumB = 0;
            if (count == Taps) { // the usual case, with a trip count the compiler can unroll
                for (size_t t = 0; t < Taps; ++t) sumA += x[t] * a[t], sumB += x[t] * b[t];
            } else {
                for (size_t t = 0; t < static_cast<size_t>(count); ++t) sumA += x[t] * a[t], sumB += x[t] * b[t];
            }
            const int64_t sum = sumA + (((int64_t{sumB} - sumA) * fraction) >> FractionBits);
            mix[static_cast<size_t>(k - firstFrame)] += static_cast<int32_t>(Round(sum, KernelBits));
        }
        sinceNewest += MixerFrameTicks;
        while (newest < last && sinceNewest >= period) sinceNewest -= period, ++newest;
    }
}
