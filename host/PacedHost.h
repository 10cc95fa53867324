// The machine's side of the window host, run on the machine's thread: it paces machine
// time to the wall clock, hands finished screens over and takes the keyboard's bytes in.
#pragma once

#include <cstdint>

#include "host/HostLink.h"
#include "host/Pacer.h"
#include "platform/Host.h"

class PacedHost : public Host {
  public:
    explicit PacedHost(HostLink& link, int64_t (*wallClockNs)() = SteadyClockNs)
        : link(link), wallClockNs(wallClockNs) {}

    void VideoModeChanged(uint8_t mode) override;
    void Present(const uint8_t* screen, const uint8_t* dac) override;
    int64_t Pace(int64_t nowNs, int64_t targetNs) override;

    static int64_t SteadyClockNs();

  private:
    int64_t PaceWithLink(int64_t nowNs, int64_t targetNs);
    int64_t EndRun(int64_t nowNs, int64_t targetNs);

    HostLink& link;
    int64_t (*wallClockNs)();
    Pacer pacer;
    bool windowClosed = false; // from then on the run ends unpaced
    bool soundStarted = false;
};
