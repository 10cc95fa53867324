/*
 * PullLiveMix turns mixer frames into device samples. FramesToPull sets how many to take from the
 * queue's length, and linear interpolation spreads them over the output at the player's levels.
 */
#include "host/AudioDrift.h"

#include <algorithm>

namespace {

constexpr double MaxRatioChange = 0.005; // half a per cent: no one hears the pitch move

} // namespace

int16_t AtVolume(const LiveFrame& frame, const Volume& volume) {
    const int64_t mixed = int64_t{frame.music} * volume.music + int64_t{frame.effects} * volume.effects;
    // Music 10000 at 50 and effects 4000 at 100 sum to 900000; master 80 makes that 7200. Sums
    // beyond 16 bits are clamped, not wrapped.
    return static_cast<int16_t>(std::clamp<int64_t>(mixed * volume.master / 10'000, -32768, 32767));
}

int FramesToPull(int deviceFrames, int64_t queued) {
    const double off = static_cast<double>(queued - MixerLatencyFrames) / static_cast<double>(MixerLatencyFrames);
    const double change = std::clamp(off * MaxRatioChange, -MaxRatioChange, MaxRatioChange);
    // For 512 device frames, a queue at target takes 512, an empty one 509, and one at twice the
    // target or more 515.
    return std::max(1, static_cast<int>(deviceFrames * (1.0 + change) + 0.5));
}

int PullLiveMix(int16_t* out, int frames, const Volume& volume, std::vector<LiveFrame>& scratch) {
    const int take = FramesToPull(frames, static_cast<int64_t>(MixerQueuedFrames()));
    if (scratch.size() < static_cast<size_t>(take)) scratch.resize(static_cast<size_t>(take));
    MixerPull(scratch.data(), static_cast<size_t>(take));
    for (int i = 0; i < frames; ++i) {
        // Maps the first output to the first frame taken and the last to the last: with 515 taken
        // for 512, output 511 reads frame 514.
        const double at = frames > 1 ? static_cast<double>(i) * (take - 1) / (frames - 1) : 0.0;
        const int first = static_cast<int>(at);
        const int second = std::min(first + 1, take - 1);
        const double weight = at - first;
        out[i] = static_cast<int16_t>(AtVolume(scratch[first], volume) * (1.0 - weight) +
                                      AtVolume(scratch[second], volume) * weight);
    }
    return take;
}
