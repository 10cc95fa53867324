#include "music/MusicTimer.h"

#include "music/FmDriver.h"
#include "music/InterruptGuard.h"
#include "music/Sequencer.h"
#include "platform/PortBus.h"

namespace {

constexpr uint8_t TimerVector = 8;
constexpr uint16_t TimerControlPort = 0x43;
constexpr uint16_t TimerChannel0Port = 0x40;
constexpr uint8_t Channel0SquareWave = 0x36; // channel 0, low then high byte, mode 3
constexpr uint16_t InterruptCommandPort = 0x20;
constexpr uint8_t EndOfInterrupt = 0x20;

} // namespace

void SetTimerRate(uint16_t rate) {
    const auto divisor = static_cast<uint16_t>(MusicClockHz / rate);
    PortOut(TimerControlPort, Channel0SquareWave);
    PortOut(TimerChannel0Port, static_cast<uint8_t>(divisor));
    PortOut(TimerChannel0Port, static_cast<uint8_t>(divisor >> 8));
    MusicTimer.TimerDivisor = divisor;
    MusicTimer.TickAccumulator = 0;
}

// Divisor 65536: the standard rate.
void RestoreTimerRate() {
    PortOut(TimerControlPort, Channel0SquareWave);
    PortOut(TimerChannel0Port, 0x00);
    PortOut(TimerChannel0Port, 0x00);
}

void SelectMusicRate(bool fast) {
    const InterruptGuard heldOff;
    if (fast && !MusicTimer.FastTimer) {
        MusicTimer.FastTimer = true;
        SetTimerRate(FastMusicRate);
    } else if (!fast && MusicTimer.FastTimer) {
        MusicTimer.FastTimer = false;
        RestoreTimerRate();
    }
}

// At the fast rate the standard clock is reached on each tick whose addition wraps, so it
// keeps its 18.2 ticks per second.
void MusicTimerInterrupt() {
    MusicTimer.TickAccumulator = static_cast<uint16_t>(MusicTimer.TickAccumulator + MusicTimer.TimerDivisor);
    MusicTick();
    if (MusicTimer.FastTimer && MusicTimer.TickAccumulator >= MusicTimer.TimerDivisor) {
        PortOut(InterruptCommandPort, EndOfInterrupt);
        return;
    }
    if (MusicTimer.SavedTimerVector) MusicTimer.SavedTimerVector();
}

// The handler is installed also when no chip answers; the rate stays standard until a module
// asks for the fast one.
void InitMusic() {
    if (MusicTimer.TimerHooked) return;
    DetectFmChip();
    DisableInterrupts();
    MusicTimer.SavedTimerVector = GetInterruptVector(TimerVector);
    MusicTimer.SavedExitStep = Runtime.exitProc;
    Runtime.exitProc = MusicExitStep;
    SetInterruptVector(TimerVector, MusicTimerInterrupt);
    MusicTimer.TimerHooked = true;
    MusicTimer.FastTimer = false;
    EnableInterrupts();
}

void UnhookMusicTimer() {
    if (!MusicTimer.TimerHooked) return;
    DisableInterrupts();
    SetInterruptVector(TimerVector, MusicTimer.SavedTimerVector);
    if (MusicTimer.FastTimer) RestoreTimerRate();
    EnableInterrupts();
    MusicTimer.TimerHooked = false;
}

void MusicExitStep() {
    Runtime.exitProc = MusicTimer.SavedExitStep;
    StopMusic();
    UnhookMusicTimer();
}
