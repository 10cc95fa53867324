#include "platform/Pit.h"

#include "platform/Machine.h"
#include "platform/Pic.h"
#include "platform/PortBus.h"

namespace {

// The product needs 128 bits: in 64 it would overflow after a little over two hours of machine
// time.
int64_t ClocksSince(int64_t startNs, int64_t nowNs) {
    return static_cast<int64_t>(static_cast<__int128>(nowNs - startNs) * PitClockHz / NsPerSecond);
}

// Rounds up so that ClocksSince already finds the whole number of clocks at the returned moment.
// One clock lasts 838.1 ns: 839 ns counts as one clock, 838 ns still as none.
int64_t NsOfClocks(int64_t clocks) {
    return static_cast<int64_t>((static_cast<__int128>(clocks) * NsPerSecond + PitClockHz - 1) / PitClockHz);
}

void ScheduleNextTick(int64_t periodIndex);

// The argument packs the generation in its high half and the period number in its low half.
void Tick(uint64_t arg) {
    const uint64_t generation = arg >> 32;
    if (generation != (Pit.generation & 0xFFFFFFFF) || !Pit.counting) return;
    RaiseIrq(0);
    ScheduleNextTick(static_cast<int64_t>(arg & 0xFFFFFFFF) + 1);
}

// Period k of the present programming ends at start + k * divisor clocks.
void ScheduleNextTick(int64_t periodIndex) {
    // Measured from the start, not from the previous tick, so rounding never adds up over many
    // periods.
    const int64_t at = Pit.startNs + NsOfClocks(periodIndex * Pit.divisor);
    Schedule(at, Tick, ((Pit.generation & 0xFFFFFFFF) << 32) | static_cast<uint64_t>(periodIndex));
}

void StartCounting(uint32_t divisor) {
    Pit.divisor = divisor == 0 ? 0x10000 : divisor;
    Pit.startNs = MachineTimeNs();
    Pit.counting = true;
    ++Pit.generation;
    ScheduleNextTick(1);
}

void WriteControl(uint8_t value) {
    if ((value >> 6) != 0) return; // channels 1 and 2 drive nothing here
    const uint8_t access = (value >> 4) & 3;
    if (access == 0) {
        // A second latch command before the first is read out keeps the older count.
        if (!Pit.latched) {
            Pit.latch = PitCurrentCount();
            Pit.latched = true;
            Pit.readHigh = false;
        }
        return;
    }
    Pit.access = access;
    Pit.mode = (value >> 1) & 7;
    if (Pit.mode > 5) Pit.mode &= 3; // 6 and 7 are 2 and 3
    Pit.counting = false;            // waits for its count
    ++Pit.generation;
    Pit.writeHigh = false;
    Pit.readHigh = false;
    Pit.latched = false;
}

void WriteCount(uint8_t value) {
    switch (Pit.access) {
    case 1: StartCounting(value); break;
    case 2: StartCounting(uint32_t{value} << 8); break;
    default:
        if (!Pit.writeHigh) {
            Pit.writeLow = value;
            Pit.writeHigh = true;
        } else {
            Pit.writeHigh = false;
            // Low byte 0xA9, then high byte 0x04, gives 0x04A9 = 1193 clocks. A running count
            // keeps its old divisor until this second byte arrives.
            StartCounting(Pit.writeLow | (uint32_t{value} << 8));
        }
    }
}

// A program that reads the count is timing a wait of its own: the host may show the screen
// then, at most once per retrace.
void NoteTimedWait() {
    const int64_t retrace = RetraceIndexAt(MachineTimeNs());
    if (retrace == Pit.timedRetrace) return;
    Pit.timedRetrace = retrace;
    AdvanceTo(MachineTimeNs(), true);
}

uint8_t ReadCount() {
    NoteTimedWait();
    const uint16_t count = Pit.latched ? Pit.latch : PitCurrentCount();
    uint8_t value;
    switch (Pit.access) {
    case 1:
        value = static_cast<uint8_t>(count);
        Pit.latched = false;
        break;
    case 2:
        value = static_cast<uint8_t>(count >> 8);
        Pit.latched = false;
        break;
    default:
        value = Pit.readHigh ? static_cast<uint8_t>(count >> 8) : static_cast<uint8_t>(count);
        // The latch is held until the high byte has gone out, so both halves come from the same
        // moment.
        if (Pit.readHigh) Pit.latched = false;
        Pit.readHigh = !Pit.readHigh;
    }
    return value;
}

uint8_t ReadPort(uint16_t port) { return port == PitChannel0Port ? ReadCount() : 0xFF; }

void WritePort(uint16_t port, uint8_t value) {
    if (port == PitControlPort) WriteControl(value);
    else if (port == PitChannel0Port) WriteCount(value);
}

} // namespace

uint16_t PitCurrentCount() {
    if (!Pit.counting) return static_cast<uint16_t>(Pit.divisor);
    const int64_t elapsed = ClocksSince(Pit.startNs, MachineTimeNs());
    const int64_t n = Pit.divisor;
    if (Pit.mode == 3) {
        // Square wave: counts down by two, twice per period.
        const int64_t half = n / 2 > 0 ? n / 2 : 1;
        // With 65536, half is 32768: after 1 clock the count is 65534, and after 32768 it is back
        // at 65536, which the cast turns into 0.
        return static_cast<uint16_t>((n & ~int64_t{1}) - 2 * (elapsed % half));
    }
    // Runs from n down to 1 and never reaches 0 itself; only a full 65536 reads as 0.
    return static_cast<uint16_t>(n - elapsed % n);
}

void AttachPit() {
    AttachPorts(PitChannel0Port, PitChannel0Port + 2, ReadPort, WritePort);
    AttachPorts(PitControlPort, PitControlPort, ReadPort, WritePort);
    StartCounting(0);
}
