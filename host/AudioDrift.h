// The drift between an audio device's clock and machine time, taken up by pulling slightly
// more or fewer mixer frames than the device asks for, so that the live queue stays near
// its target; shared by every host that plays the mix.
#pragma once

#include <cstdint>
#include <vector>

// How many mixer frames to take for `deviceFrames` of output with `queued` frames waiting.
int FramesToPull(int deviceFrames, int64_t queued);

// Fills `out` with `frames` of the live mix, stretched from what FramesToPull took.
void PullLiveMix(int16_t* out, int frames, std::vector<int16_t>& scratch);
