// The music timer: interrupt 8 runs the sequencer on every tick, at the standard rate of
// about 18.2 per second or at 50 per second, and hands the standard clock tick on to the
// handler it replaced so the time of day keeps its pace.
#pragma once

#include <cstdint>

#include "platform/Machine.h"
#include "platform/Runtime.h"
#include "platform/StartState.h"

struct MusicTimerState {
    bool TimerHooked = false;
    bool FastTimer = false;
    uint16_t TimerDivisor = 0;    // last programmed for the fast rate
    uint16_t TickAccumulator = 0; // wraps once per standard clock tick
    InterruptHandler SavedTimerVector = nullptr;
    ExitStep SavedExitStep = nullptr;
    bool operator==(const MusicTimerState&) const = default;
};

inline MusicTimerState MusicTimer;
inline RegisteredState MusicTimerStart{PlainState<MusicTimer>("MusicTimer", StateOwner::Program)};

// The timer's clock constant as the driver has it (not the chip's 1,193,182 Hz).
constexpr uint32_t MusicClockHz = 1'193'080;
constexpr uint16_t FastMusicRate = 50;

void SetTimerRate(uint16_t rate);
void RestoreTimerRate();
void SelectMusicRate(bool fast);
void MusicTimerInterrupt();

// Detects the chip and hooks the timer and the exit step; once only.
void InitMusic();
void UnhookMusicTimer();
void MusicExitStep();
