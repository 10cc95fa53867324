// The machine's side of the window host, run on the machine's thread: it paces machine
// time to the wall clock, hands finished screens over and takes the keyboard's bytes in.
// It also keeps the window's time controls (host/Rewinds.h); the host's pause stands still
// but for frame steps.
#pragma once

#include <cstdint>
#include <vector>

#include "host/HostLink.h"
#include "host/Pacer.h"
#include "host/Rewinds.h"

class PacedHost : public RewindingHost {
  public:
    explicit PacedHost(HostLink& link, int64_t (*wallClockNs)() = SteadyClockNs)
        : link(link), wallClockNs(wallClockNs) {}

    void VideoModeChanged(uint8_t mode) override;
    void Present(const uint8_t* screen, const uint8_t* dac) override;
    int64_t Pace(int64_t nowNs, int64_t targetNs) override;

    static int64_t SteadyClockNs();

  private:
    int64_t PaceWithLink(int64_t nowNs, int64_t targetNs);
    TimeInputs Inputs(int64_t nowNs, int64_t targetNs) const;
    int64_t EndRun(int64_t nowNs, int64_t targetNs);
    void ShowRebuilt();
    void Serve(int64_t nowNs);

    HostLink& link;
    int64_t (*wallClockNs)();
    bool windowClosed = false; // from then on the run ends unpaced
};
