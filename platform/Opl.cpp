/*
 * Port writes either choose a register or send it a value, which goes in turn to the timers, the
 * synthesizer and the observer. The timers do not run on their own: their flags are brought up to
 * date by Settle whenever a timer register is written or the status is read. Settle judges the
 * time since its last call by the timer's present settings, so it has to run before any of them
 * change.
 */
#include "platform/Opl.h"

#include "platform/Machine.h"
#include "platform/OplSynth.h"
#include "platform/PortBus.h"

namespace {

constexpr uint8_t TimerControlRegister = 0x04;
constexpr uint8_t FlagReset = 0x80;
constexpr uint8_t StatusAnyFlag = 0x80;
constexpr uint8_t StatusFixedBits = 0x06;

struct TimerWiring {
    uint8_t presetRegister;
    int64_t unitNs;
    uint8_t maskBit;
    uint8_t startBit;
    uint8_t statusBit;
};

constexpr std::array<TimerWiring, 2> Wiring{{
    {0x02, 80 * NsPerUs, 0x40, 0x01, 0x40},
    {0x03, 320 * NsPerUs, 0x20, 0x02, 0x20},
}};

// Overflows at or before t since the anchor.
int64_t OverflowsBy(const OplTimer& t, int64_t timeNs) {
    // The anchor can lie ahead of the present after WritePreset. Without this check the quotient
    // would climb from below zero, and Settle would take that for overflows.
    return timeNs < t.anchorNs ? 0 : (timeNs - t.anchorNs) / t.periodNs;
}

// Brings the flag up to the present: an unmasked running timer that overflowed since it
// was last looked at has its flag set.
void Settle(OplTimer& t, int64_t nowNs) {
    if (t.running && !t.masked && OverflowsBy(t, nowNs) > OverflowsBy(t, t.watchedFromNs)) t.flag = true;
    // This moves on for masked and stopped timers too, so overflows that passed under a mask do
    // not raise the flag after unmasking.
    t.watchedFromNs = nowNs;
}

// Preset 255 gives one unit and preset 0 gives 256 (20.48 ms for the 80 us timer). The result is
// never zero, so OverflowsBy can divide by it once a timer has started.
int64_t PeriodNs(const OplTimer& t, const TimerWiring& w) { return (256 - t.preset) * w.unitNs; }

// A new preset is loaded at the next overflow; the overflow already under way keeps its time.
void WritePreset(OplTimer& t, const TimerWiring& w, uint8_t value, int64_t nowNs) {
    Settle(t, nowNs);
    t.preset = value;
    if (!t.running) return;
    const int64_t nextOverflowNs = t.anchorNs + (OverflowsBy(t, nowNs) + 1) * t.periodNs;
    t.periodNs = PeriodNs(t, w);
    // The anchor is set back from the pending overflow by the new period. For a timer started at 0
    // with a period of 20,480 us, writing preset 255 at 10,000 us puts the anchor at 20,400 us,
    // and the next overflow stays at 20,480 us.
    t.anchorNs = nextOverflowNs - t.periodNs;
}

void WriteControl(OplTimer& t, const TimerWiring& w, uint8_t value, int64_t nowNs) {
    Settle(t, nowNs);
    t.masked = (value & w.maskBit) != 0;
    if (t.masked) t.flag = false;
    const bool start = (value & w.startBit) != 0;
    // Writing the start bit to a running timer does not restart its count. Stopping one leaves a
    // flag that is already set.
    if (start && !t.running) {
        t.anchorNs = nowNs;
        t.periodNs = PeriodNs(t, w);
    }
    t.running = start;
}

void WriteTimerRegister(uint8_t reg, uint8_t value, int64_t nowNs) {
    for (size_t i = 0; i < Wiring.size(); ++i) {
        OplTimer& t = Opl.timers[i];
        if (reg == Wiring[i].presetRegister) WritePreset(t, Wiring[i], value, nowNs);
        if (reg != TimerControlRegister) continue;
        if (value & FlagReset) {
            // Settling first marks the overflows up to now as seen; otherwise the next status read
            // would set the flag again.
            Settle(t, nowNs);
            t.flag = false;
        } else {
            WriteControl(t, Wiring[i], value, nowNs);
        }
    }
}

void WriteData(uint8_t value) {
    // The time is read once, so the timers, the synthesizer and the observer all get the same
    // moment.
    const int64_t nowNs = MachineTimeNs();
    const uint8_t reg = Opl.index;
    WriteTimerRegister(reg, value, nowNs);
    OplSynth.Write(nowNs, reg, value);
    if (Opl.writeObserver) Opl.writeObserver(nowNs, reg, value);
}

uint8_t ReadPort(uint16_t port) { return port == OplIndexPort ? OplStatus() : 0xFF; }

void WritePort(uint16_t port, uint8_t value) {
    if (port == OplIndexPort) Opl.index = value;
    else WriteData(value);
}

} // namespace

uint8_t OplStatus() {
    uint8_t status = StatusFixedBits;
    for (size_t i = 0; i < Wiring.size(); ++i) {
        OplTimer& t = Opl.timers[i];
        // Reading settles the timers but clears no flag. With only timer 1 flagged the result is
        // 0x06 + 0x40 + 0x80 = 0xC6.
        Settle(t, MachineTimeNs());
        if (t.flag) status = static_cast<uint8_t>(status | Wiring[i].statusBit | StatusAnyFlag);
    }
    return status;
}

void AttachOpl() {
    AttachAudioSource(&OplSynth);
    AttachPorts(OplIndexPort, OplDataPort, ReadPort, WritePort);
}
