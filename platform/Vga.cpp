#include "platform/Vga.h"

#include "platform/Host.h"
#include "platform/Machine.h"
#include "platform/Memory.h"
#include "platform/PortBus.h"

namespace {

// The first 16 colours of the BIOS's default palette; the rest start black.
constexpr uint8_t DefaultColours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

// A second read of the status port straight after one that found the retrace is a program
// waiting for its end, one read a microsecond. When nothing is due before the end, the reads
// up to the last that still finds the retrace are one step: the same answers at the same
// moments, without the steps between.
void SkipRetracePolls(int64_t now) {
    const int64_t edgeNs = RetraceStartNs(RetraceIndexAt(now)) + RetraceActiveNs;
    const int64_t lastReadNs = now + (edgeNs - now - 1) / PortAccessNs * PortAccessNs;
    const MachineState& m = Machine;
    const bool quiet = (m.events.empty() || m.events.top().timeNs > lastReadNs + PortAccessNs) &&
                       (m.stopAtNs < 0 || m.stopAtNs > lastReadNs + PortAccessNs);
    if (quiet && lastReadNs > now) AdvanceTo(lastReadNs);
}

uint8_t ReadStatus() {
    const int64_t now = MachineTimeNs();
    if (InRetrace(now)) {
        if (Vga.retraceReadNs == now - PortAccessNs) SkipRetracePolls(now);
        Vga.retraceReadNs = MachineTimeNs();
        return 0x09;
    }
    // Nothing else could change the answer before the next retrace starts.
    AdvanceTo(RetraceStartNs(RetraceIndexAt(now) + 1), true);
    return 0x00;
}

uint8_t ReadPort(uint16_t port) {
    switch (port) {
    case DacDataPort: {
        const uint8_t value = Vga.dac[Vga.readIndex * 3 + Vga.readComponent];
        if (++Vga.readComponent == 3) {
            Vga.readComponent = 0;
            ++Vga.readIndex;
        }
        return value;
    }
    case InputStatusPort: return ReadStatus();
    case DacWriteIndexPort: return Vga.writeIndex;
    default: return 0xFF;
    }
}

void WritePort(uint16_t port, uint8_t value) {
    switch (port) {
    case DacWriteIndexPort:
        Vga.writeIndex = value;
        Vga.writeComponent = 0;
        break;
    case DacReadIndexPort:
        Vga.readIndex = value;
        Vga.readComponent = 0;
        break;
    case DacDataPort:
        Vga.pendingWrite[Vga.writeComponent] = value & 0x3F;
        if (++Vga.writeComponent == 3) {
            Vga.writeComponent = 0;
            // The entry changes only when its third byte arrives, so no half-written colour
            // reaches the DAC. The 8-bit index wraps from 255 to 0, which keeps the access within
            // the 768 bytes.
            for (int i = 0; i < 3; ++i) Vga.dac[Vga.writeIndex * 3 + i] = Vga.pendingWrite[i];
            ++Vga.writeIndex;
            ++Vga.dacVersion;
        }
        break;
    default: break;
    }
}

} // namespace

bool InRetrace(int64_t timeNs) { return timeNs - RetraceStartNs(RetraceIndexAt(timeNs)) < RetraceActiveNs; }

void SetVideoMode(uint8_t mode) {
    Vga.mode = mode;
    // Only mode 0x13 clears the window; the palette is reset for every mode.
    if (mode == 0x13) FillMemory(VgaWindowLinear, 0, 0x10000);
    Vga.dac.fill(0);
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c) Vga.dac[i * 3 + c] = DefaultColours[i][c];
    ++Vga.dacVersion;
    if (Machine.host) Machine.host->VideoModeChanged(mode);
}

void AttachVga() {
    AttachPorts(DacReadIndexPort, DacDataPort, ReadPort, WritePort);
    AttachPorts(InputStatusPort, InputStatusPort, ReadPort, WritePort);
}
