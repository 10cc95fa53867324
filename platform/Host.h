// The one small interface between the virtual PC and a front end.
// Without a host the machine runs headless: no pacing, nothing shown.
#pragma once

#include <cstdint>

// Thrown out of Pace by a host that drops the run at once, without the program's own way
// out (a rewind rebuilds the run from power-on instead).
struct AbandonRun {};

class Host {
  public:
    virtual ~Host() = default;

    // The BIOS switched the video mode (0x13 graphics, 0x03 text).
    virtual void VideoModeChanged(uint8_t mode) = 0;

    // The VGA window (64000 bytes) and the DAC (256 x RGB, 6 bits each) changed since the
    // last call; called when the program waits, at most once per retrace.
    virtual void Present(const uint8_t* screen, const uint8_t* dac) = 0;
    // False while nothing would be shown (a rewind rebuilding its run): no Present then.
    virtual bool Showing() const { return true; }

    // Machine time is about to move from nowNs to targetNs. The host may block to keep the
    // machine from running ahead of the wall clock, and may hand in keyboard bytes
    // (KbcArrive) at the time it returns, which is then earlier than targetNs.
    virtual int64_t Pace(int64_t nowNs, int64_t targetNs) = 0;
};
