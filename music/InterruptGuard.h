// Holds interrupts off for a scope and leaves the flag as it found it, so the same code
// serves the main program and the timer interrupt.
#pragma once

#include "platform/Machine.h"

class InterruptGuard {
  public:
    InterruptGuard() : wasEnabled(InterruptsEnabled()) { DisableInterrupts(); }
    ~InterruptGuard() {
        if (wasEnabled) EnableInterrupts();
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

  private:
    bool wasEnabled;
};
