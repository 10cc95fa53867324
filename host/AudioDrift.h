// The live mix as a host plays it: at the player's levels, and stretched a little so that
// the drift between an audio device's clock and machine time is taken up, pulling slightly
// more or fewer mixer frames than the device asks for, so that the live queue stays near its
// target. Shared by every host that plays the mix.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Mixer.h"

// The player's levels, 0..100 each. They set what the device plays, after the machine: the
// capture keeps what the machine produced.
struct Volume {
    int music = 100;
    int effects = 100;
    int master = 100;
};
int16_t AtVolume(const LiveFrame& frame, const Volume& volume);

// How many mixer frames to take for `deviceFrames` of output with `queued` frames waiting.
int FramesToPull(int deviceFrames, int64_t queued);

// Fills `out` with `frames` of the live mix at `volume`, stretched from what FramesToPull took
// (left at the front of `scratch`); how many that was.
int PullLiveMix(int16_t* out, int frames, const Volume& volume, std::vector<LiveFrame>& scratch);
