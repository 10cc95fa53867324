// The virtual PC's core: machine time, the event scheduler, the interrupt flag,
// the vector table and interrupt delivery. Everything runs on the program's own
// thread; machine time moves only when the program waits or touches a device.
#pragma once

#include <array>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <queue>
#include <string>
#include <vector>

#include "platform/StartState.h"
#include "platform/CardOutput.h"

class Host;

constexpr int64_t NsPerUs = 1'000;
constexpr int64_t NsPerMs = 1'000'000;
constexpr int64_t NsPerSecond = 1'000'000'000;
constexpr int64_t PortAccessNs = 1 * NsPerUs;

// A plain function stands in for a far code pointer to an interrupt routine.
using InterruptHandler = void (*)();

// The sound card as the machine is fitted with it.
struct SoundCardSettings {
    bool present = true;
    uint16_t basePort = 0x220;
    uint8_t irq = 5;
    uint8_t dmaChannel = 1;
    bool operator==(const SoundCardSettings&) const = default;
};

// A file the run's set-up hands the game for this run alone.
struct ProvidedFile {
    std::string name;
    std::vector<uint8_t> bytes;
    bool operator==(const ProvidedFile&) const = default;
};

struct MachineSettings {
    int64_t timeOfDayMs = 12 * 3600 * 1000;       // time of day at power-on
    uint32_t heapKb = (0xA0000 - 0x18000) / 1024; // heap from segment 0x1800 up to 0xA000
    int displayCode = 8;                          // VGA with colour display; -1: no such BIOS service
    std::vector<std::string> params;              // the program's own parameters
    std::filesystem::path dataDir;
    std::filesystem::path saveDir;
    // Read before the data folder: the pictures of another language.
    std::filesystem::path languageDir;
    SoundCardSettings soundCard;
    std::vector<ProvidedFile> providedFiles;     // found before any folder's file of the name
    AudioFilter audioFilter = AudioFilter::Card; // the card's output stage in the mix, or none
    bool operator==(const MachineSettings&) const = default;
};

struct ScheduledEvent {
    int64_t timeNs = 0;
    uint64_t sequence = 0;
    void (*fire)(uint64_t arg) = nullptr;
    uint64_t arg = 0;
    bool operator>(const ScheduledEvent& other) const {
        if (timeNs != other.timeNs) return timeNs > other.timeNs;
        return sequence > other.sequence;
    }
    bool operator==(const ScheduledEvent&) const = default;
};

// The events by (time, sequence), soonest on top; two queues are equal when they hold the same.
struct EventQueue : std::priority_queue<ScheduledEvent, std::vector<ScheduledEvent>, std::greater<>> {
    bool operator==(const EventQueue& other) const { return c == other.c; }
};

// Thrown out of a platform call when the run must end as a closed window ends it.
struct QuitSignal {};

struct MachineState {
    MachineSettings settings;
    int64_t nowNs = 0;
    uint64_t nextSequence = 0;
    EventQueue events;
    bool interruptsEnabled = true;
    uint64_t interruptsTaken = 0; // hardware interrupts delivered so far
    int handlerDepth = 0;
    std::array<InterruptHandler, 256> vectors{};
    Host* host = nullptr;
    int64_t stopAtNs = -1;      // the run ends here (as a closed window) when >= 0
    bool quitRequested = false; // the host or the stop time asked the run to end
    bool quitRaised = false;    // QuitSignal has been thrown once
    int64_t quitAtNs = -1;      // when the end was asked for
    // Set from outside the machine (a signal handler) to end the run as a closed window.
    const volatile std::sig_atomic_t* quitFlag = nullptr;
    int64_t lastPresentRetrace = -1;
    bool presentDeferred = false; // a change waits for the next retrace to be shown
    uint64_t presentedDacVersion = ~0ull;
    std::vector<uint8_t> presentedScreen;
    void (*retraceObserver)(int64_t retraceIndex) = nullptr; // called at each retrace start
    int64_t observedRetrace = 0;
    bool operator==(const MachineState&) const = default;
};

inline MachineState Machine;
// A restored machine keeps the host it is shown on, its stop time and the hooks on it.
StateRestore SaveOfMachine();
inline RegisteredState MachineStart{
    ModuleStateEntry{"Machine", StateOwner::Machine, ResetToFresh<Machine>, CopyOfState<Machine>, SaveOfMachine}};

// A fresh machine: memory cleared, devices reset and attached, BIOS handlers installed.
void ResetMachine(const MachineSettings& settings = {});

int64_t MachineTimeNs();
void Schedule(int64_t timeNs, void (*fire)(uint64_t arg), uint64_t arg);

// Moves machine time forward to timeNs, running due events and interrupt handlers.
// `waiting` marks a wait of the program (the host may present and pace then).
void AdvanceTo(int64_t timeNs, bool waiting = false);
void AdvanceBy(int64_t ns);

// The HLT of a busy-wait: time moves to the next scheduled event.
void WaitForInterrupt();
void Delay(uint32_t ms);

void DisableInterrupts();
void EnableInterrupts();
bool InterruptsEnabled(); // the flag as PUSHF would show it
void DeliverInterrupts();

InterruptHandler GetInterruptVector(uint8_t number);
void SetInterruptVector(uint8_t number, InterruptHandler handler);
// Invokes a handler as the interrupt would: interrupts off while it runs, flag restored after.
void CallInterruptHandler(InterruptHandler handler);

// Asks the run to end as a closed window does; the next platform call outside a handler throws.
void RequestQuit();
void ThrowIfQuitRequested();
// The program is on its way out: a quit asked for from now on no longer interrupts it.
void EndingOnItsOwn();

// Index of the retrace whose start is at or before timeNs; retraces come 70 times a second.
constexpr int64_t RetraceIndexAt(int64_t timeNs) { return timeNs * 70 / NsPerSecond; }
constexpr int64_t RetraceStartNs(int64_t index) {
    return (index * NsPerSecond + 69) / 70; // first nanosecond at or after index/70 s
}
