#include "platform/Machine.h"

#include <algorithm>
#include <cstring>

#include "platform/Bios.h"
#include "platform/Cpu.h"
#include "platform/Dma.h"
#include "platform/Dsp.h"
#include "platform/Files.h"
#include "platform/Heap.h"
#include "platform/Host.h"
#include "platform/KeyboardController.h"
#include "platform/Memory.h"
#include "platform/Mixer.h"
#include "platform/Opl.h"
#include "platform/Pic.h"
#include "platform/Pit.h"
#include "platform/PortBus.h"
#include "platform/Runtime.h"
#include "platform/StartState.h"
#include "platform/Vga.h"

namespace {

constexpr uint32_t HeapOrigin = 0x18000;

// The machine presents what the program has put on the screen whenever it waits, at most
// once per retrace and only when the window or the DAC changed.
void PresentIfChanged() {
    MachineState& m = Machine;
    if (!m.host || !m.host->Showing() || Vga.mode != 0x13) return;
    const int64_t retrace = RetraceIndexAt(m.nowNs);
    m.presentDeferred = retrace == m.lastPresentRetrace;
    if (m.presentDeferred) return;
    const uint8_t* screen = MemoryAt(VgaWindowLinear);
    if (Vga.dacVersion == m.presentedDacVersion && m.presentedScreen.size() == ScreenBytes &&
        std::memcmp(screen, m.presentedScreen.data(), ScreenBytes) == 0)
        return;
    m.lastPresentRetrace = retrace;
    m.presentedDacVersion = Vga.dacVersion;
    m.presentedScreen.assign(screen, screen + ScreenBytes);
    m.host->Present(screen, Vga.dac.data());
}

void RunDueEvents() {
    MachineState& m = Machine;
    while (!m.events.empty() && m.events.top().timeNs <= m.nowNs) {
        // Copied and popped before it fires, because the event may schedule others and so reorder
        // the queue.
        const ScheduledEvent event = m.events.top();
        m.events.pop();
        event.fire(event.arg);
        // Delivered after each event, so an interrupt raised by one can be handled before the next
        // due event fires.
        DeliverInterrupts();
    }
}

void NotifyRetraces() {
    MachineState& m = Machine;
    if (!m.retraceObserver) return;
    // After a long step every retrace passed is reported in turn, none skipped.
    const int64_t current = RetraceIndexAt(m.nowNs);
    while (m.observedRetrace < current) m.retraceObserver(++m.observedRetrace);
}

} // namespace

void ResetMachine(const MachineSettings& settings) {
    ResetModuleStates(StateOwner::Machine);
    Machine.settings = settings;
    ResetHeap(HeapOrigin, settings.heapKb * 1024);
    Mixer.filter = settings.audioFilter; // a setting, not state: kept over the reset
    AttachPic();
    AttachPit();
    AttachVga();
    AttachKeyboardController();
    AttachDma();
    const SoundCardSettings& card = settings.soundCard;
    if (card.present) AttachDsp(card.basePort, card.irq, card.dmaChannel); // absent: its ports read 0xFF
    AttachOpl();
    InstallBios();
    SetVideoMode(0x03);
    Pic.chips[0].mask = 0xB8; // timer, keyboard and the cascade open, as the BIOS leaves them
    Pic.chips[1].mask = 0xFF;
}

StateRestore SaveOfMachine() {
    return [copy = Machine] {
        MachineState restored = copy;
        restored.settings = Machine.settings; // the run's own folders
        restored.host = Machine.host;
        restored.stopAtNs = Machine.stopAtNs;
        restored.quitFlag = Machine.quitFlag;
        restored.retraceObserver = Machine.retraceObserver;
        Machine = std::move(restored);
    };
}

int64_t MachineTimeNs() { return Machine.nowNs; }

void Schedule(int64_t timeNs, void (*fire)(uint64_t), uint64_t arg) {
    // The sequence number makes events of equal time fire in the order they were scheduled.
    Machine.events.push(ScheduledEvent{timeNs, Machine.nextSequence++, fire, arg});
}

namespace {

// Up to targetNs; a wait for an interrupt also ends at the first one taken, as one raised by
// input the host hands in during the wait is as good as one that was scheduled.
void Advance(int64_t targetNs, bool waiting, bool untilInterrupt) {
    MachineState& m = Machine;
    const uint64_t taken = m.interruptsTaken;
    if (waiting) PresentIfChanged();
    while (true) {
        int64_t stop = targetNs;
        if (!m.events.empty()) stop = std::min(stop, m.events.top().timeNs);
        if (m.retraceObserver) stop = std::min(stop, RetraceStartNs(m.observedRetrace + 1));
        if (m.stopAtNs >= 0 && !m.quitRequested) stop = std::min(stop, m.stopAtNs);
        // What changed just after a present is shown at the next retrace of the same wait.
        if (waiting && m.presentDeferred) stop = std::min(stop, RetraceStartNs(m.lastPresentRetrace + 1));
        stop = std::max(stop, m.nowNs);
        if (m.host && stop > m.nowNs) stop = std::clamp(m.host->Pace(m.nowNs, stop), m.nowNs, stop);
        m.nowNs = std::max(m.nowNs, stop);
        NotifyRetraces();
        MixerKeepUp(m.nowNs);
        RunDueEvents();
        DeliverInterrupts();
        if (m.stopAtNs >= 0 && m.nowNs >= m.stopAtNs && !m.quitRequested) RequestQuit();
        // A quit signal ends the run at the next whole microsecond, as a replay told to stop
        // there ends: its recording plays back the same.
        if (m.quitFlag && *m.quitFlag && !m.quitRequested) {
            const int64_t endNs = (m.nowNs / NsPerUs + 1) * NsPerUs;
            if (m.stopAtNs < 0 || m.stopAtNs > endNs) m.stopAtNs = endNs;
        }
        ThrowIfQuitRequested();
        if (waiting && m.presentDeferred && RetraceIndexAt(m.nowNs) > m.lastPresentRetrace) PresentIfChanged();
        if (m.nowNs >= targetNs || (untilInterrupt && m.interruptsTaken != taken)) break;
    }
}

} // namespace

void AdvanceTo(int64_t targetNs, bool waiting) { Advance(targetNs, waiting, false); }

void AdvanceBy(int64_t ns) { AdvanceTo(Machine.nowNs + ns); }

// Ends at the next scheduled event even if it raised no interrupt, so a caller waiting for some
// condition has to test it and call again.
void WaitForInterrupt() {
    MachineState& m = Machine;
    int64_t target = m.nowNs + NsPerMs; // nothing scheduled: look again a little later
    if (!m.events.empty()) target = std::max(m.events.top().timeNs, m.nowNs);
    Advance(target, true, true);
}

void Delay(uint32_t ms) { AdvanceTo(Machine.nowNs + int64_t{ms} * NsPerMs, true); }

void DisableInterrupts() { Machine.interruptsEnabled = false; }

void EnableInterrupts() {
    Machine.interruptsEnabled = true;
    // Interrupts held back while the flag was off are taken here, before the caller's next
    // statement.
    DeliverInterrupts();
}

bool InterruptsEnabled() { return Machine.interruptsEnabled; }

void DeliverInterrupts() {
    MachineState& m = Machine;
    // A handler runs with the flag off and gets it back on return, so pending lines are served one
    // after another by this loop rather than nested, unless a handler enables interrupts itself.
    while (m.interruptsEnabled) {
        const int line = PendingIrq();
        if (line < 0) return;
        ++m.interruptsTaken;
        CallInterruptHandler(m.vectors[AcknowledgeIrq(line)]);
    }
}

InterruptHandler GetInterruptVector(uint8_t number) { return Machine.vectors[number]; }

void SetInterruptVector(uint8_t number, InterruptHandler handler) { Machine.vectors[number] = handler; }

void CallInterruptHandler(InterruptHandler handler) {
    MachineState& m = Machine;
    const bool wasEnabled = m.interruptsEnabled;
    m.interruptsEnabled = false;
    ++m.handlerDepth;
    // A destructor does the restoring, so depth and flag are right again even when the handler
    // leaves by an exception.
    struct Restore {
        MachineState& m;
        bool wasEnabled;
        ~Restore() {
            --m.handlerDepth;
            m.interruptsEnabled = wasEnabled;
        }
    } restore{m, wasEnabled};
    // An empty vector does nothing, though DeliverInterrupts has still counted and acknowledged
    // the interrupt.
    if (handler) handler();
}

void RequestQuit() {
    // Repeated requests keep the time of the first.
    if (!Machine.quitRequested) Machine.quitAtNs = Machine.nowNs;
    Machine.quitRequested = true;
}

void ThrowIfQuitRequested() {
    MachineState& m = Machine;
    if (m.quitRequested && !m.quitRaised && m.handlerDepth == 0) {
        // Set before the throw, so clean-up code can still wait or use devices while the program
        // unwinds without a second QuitSignal.
        m.quitRaised = true;
        throw QuitSignal{};
    }
}

void EndingOnItsOwn() { Machine.quitRaised = true; }
