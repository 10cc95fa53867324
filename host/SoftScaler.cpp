/*
 * Scales in two passes driven by per-axis tables: Scale first widens the changed source rows into
 * `widened`, then blends pairs of those rows into the output. Resize builds the tables and must
 * come before Scale. Skipped rows rely on `previous`, `widened` and the caller's buffer all still
 * holding the last frame.
 */
#include "host/SoftScaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/Vga.h"

namespace {

// Red and blue share one multiplication: the weights sum to 256, so each product stays within 16
// bits and cannot spill into the other.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
    const uint32_t keep = 256 - weight;
    const uint32_t redBlue = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8) & 0xFF00FFu;
    const uint32_t green = (((a & 0xFF00u) * keep + (b & 0xFF00u) * weight) >> 8) & 0xFF00u;
    return 0xFF000000u | redBlue | green;
}

} // namespace

std::vector<AxisStep> ScaleAxis(int sourceLength, int outputLength) {
    const int64_t factor = std::max(1, outputLength / sourceLength);
    const int64_t enlarged = sourceLength * factor;
    std::vector<AxisStep> steps(outputLength);
    for (int o = 0; o < outputLength; ++o) {
        // The middle of output pixel o on the enlarged axis, in 1/256 of its pixels.
        const int64_t at = std::max<int64_t>(0, (2 * o + 1) * enlarged * 256 / (2 * outputLength) - 128);
        // From 320 to 800 the factor is 2 and the enlarged axis 640: output pixel 2 lies at 384,
        // between enlarged pixels 1 and 2, so source pixels 0 and 1 mix with weight 128. Pixel 1
        // falls inside source pixel 0 and is copied.
        const int64_t first = at >> 8, second = std::min(first + 1, enlarged - 1);
        AxisStep& s = steps[o];
        s.first = static_cast<uint16_t>(first / factor);
        s.second = static_cast<uint16_t>(second / factor);
        s.weight = s.first == s.second ? 0 : static_cast<uint16_t>(at & 255);
    }
    return steps;
}

void SoftScaler::Resize(int areaWidth, int areaHeight) {
    if (areaWidth == width && areaHeight == height) return;
    width = areaWidth;
    height = areaHeight;
    columns = ScaleAxis(ScreenWidth, width);
    rows = ScaleAxis(ScreenHeight, height);
    // The widened rows are blank now, so the next Scale must redo each of them, even for an
    // unchanged picture.
    widened.assign(static_cast<size_t>(width) * ScreenHeight, 0);
    outputKept = false;
}

void SoftScaler::Scale(const uint32_t* source, uint8_t* out, int pitch) {
    constexpr size_t RowBytes = ScreenWidth * sizeof(uint32_t);
    if (previous.size() != ScreenBytes) {
        previous.assign(ScreenBytes, 0);
        outputKept = false;
    }
    bool changed[ScreenHeight];
    for (int y = 0; y < ScreenHeight; ++y) {
        const uint32_t* from = source + y * ScreenWidth;
        uint32_t* last = previous.data() + y * ScreenWidth;
        changed[y] = !outputKept || std::memcmp(from, last, RowBytes) != 0;
        if (!changed[y]) continue;
        std::memcpy(last, from, RowBytes);
        uint32_t* to = widened.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const AxisStep& c = columns[x];
            to[x] = c.weight ? Blend(from[c.first], from[c.second], c.weight) : from[c.first];
        }
    }
    for (int y = 0; y < height; ++y) {
        const AxisStep& r = rows[y];
        // An output row draws on at most these two source rows, so it is still right when neither
        // changed.
        if (!changed[r.first] && !changed[r.second]) continue;
        uint32_t* to = reinterpret_cast<uint32_t*>(out + static_cast<std::ptrdiff_t>(y) * pitch);
        const uint32_t* first = widened.data() + static_cast<size_t>(r.first) * width;
        if (r.weight == 0) {
            std::memcpy(to, first, static_cast<size_t>(width) * sizeof(uint32_t));
            continue;
        }
        const uint32_t* second = widened.data() + static_cast<size_t>(r.second) * width;
        for (int x = 0; x < width; ++x) to[x] = Blend(first[x], second[x], r.weight);
    }
    outputKept = true;
}
