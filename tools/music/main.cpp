// pibbets-music: runs the game's FM driver and sequencer on the virtual PC, without the game,
// so that a module can be heard and checked.
//   pibbets-music render MODULE OUT.wav [--seconds N] [--audio-filter card|off]
//                                                      the mixed sound as a WAV
//   pibbets-music trace MODULE [--ticks N]              per timer tick, the register writes
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/Launch.h"
#include "music/Music.h"
#include "platform/Mixer.h"
#include "platform/Opl.h"
#include "platform/StartState.h"

namespace {

constexpr int UsageExitCode = 64;
constexpr const char* Usage = "usage: pibbets-music render MODULE OUT.wav [--seconds N] [--audio-filter card|off]\n"
                              "       pibbets-music trace MODULE [--ticks N]\n";

// The status is the index into the table, so the texts must stay in the order of MusicStatus's
// values; a status added or moved there needs the same change here.
const char* StatusText(MusicStatus status) {
    static const char* const texts[] = {"plays",
                                        "no FM chip",
                                        "the driver is not started",
                                        "not a playable module",
                                        "not version 1.0",
                                        "cannot be opened",
                                        "cannot be read",
                                        "too large"};
    return texts[static_cast<int>(status)];
}

// main sets this before StartModuleFile copies it into the machine's settings.
AudioFilter Filter = AudioFilter::Card;

// A fresh machine with the driver started and the module playing from its own folder.
bool StartModuleFile(const std::filesystem::path& module) {
    // The module is opened by its bare name inside dataDir: songs/a.rad gives the folder songs and
    // the name a.rad, and a.rad alone gives the folder ".".
    MachineSettings settings;
    settings.dataDir = module.parent_path().empty() ? "." : module.parent_path();
    settings.audioFilter = Filter;
    ResetMachine(settings);
    ResetProgramState();
    InitMusic();
    const MusicStatus status = PlayMusicFile(module.filename().string(), 0, 0);
    if (status == MusicStatus::Playing) return true;
    std::fprintf(stderr, "pibbets-music: %s: %s\n", module.c_str(), StatusText(status));
    return false;
}

// The mix of the machine's sound from the module's start on, as the game's WAV capture has it.
int Render(const std::filesystem::path& module, const std::string& outPath, double seconds) {
    if (!StartModuleFile(module)) return 1;
    // The capture begins once the module is playing, so starting the driver is not part of the
    // WAV.
    if (!MixerStartCapture(outPath)) {
        std::fprintf(stderr, "pibbets-music: cannot write %s\n", outPath.c_str());
        return 1;
    }
    // The end is counted from the machine's present time, not from zero. Rounding after the
    // multiplication keeps fractions, so 0.5 seconds is half of NsPerSecond.
    AdvanceTo(MachineTimeNs() + std::llround(seconds * NsPerSecond), true);
    MixerFinishCapture(MachineTimeNs());
    return 0;
}

struct TraceState {
    long tick = 0;
    std::string line;
};

// Shared by the two callbacks below, whose signatures leave no room for a context.
TraceState Trace;

void TraceWrite(int64_t, uint8_t reg, uint8_t value) {
    // A write takes six characters, as in " a0=ff", plus the terminator.
    char text[8];
    std::snprintf(text, sizeof text, " %02x=%02x", reg, value);
    Trace.line += text;
}

// Runs in place of the timer's handler and calls the music's own. The observer is set just around
// that call, so writes made at other times stay out of the line; a tick without writes prints its
// number alone.
void TraceTick() {
    ++Trace.tick;
    Trace.line.clear();
    Opl.writeObserver = TraceWrite;
    MusicTimerInterrupt();
    Opl.writeObserver = nullptr;
    std::printf("%ld%s\n", Trace.tick, Trace.line.c_str());
}

int TraceTicks(const std::filesystem::path& module, long ticks) {
    if (!StartModuleFile(module)) return 1;
    // Taken over only after the module has started, so tick 1 is the first one counted here and
    // the writes of the start-up are not shown.
    SetInterruptVector(8, TraceTick);
    while (Trace.tick < ticks) WaitForInterrupt();
    return 0;
}

int Refuse(const std::string& reason) {
    std::fprintf(stderr, "pibbets-music: %s\n%s", reason.c_str(), Usage);
    return UsageExitCode;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Counts the command word too. What follows must be option and value pairs: "render a.rad
    // b.wav --seconds 5" has five arguments, three operands and one pair.
    const size_t operands = !args.empty() && args[0] == "render" ? 3 : 2;
    if (args.empty() || (args[0] != "render" && args[0] != "trace")) return Refuse("render or trace?");
    if (args.size() < operands || (args.size() - operands) % 2 != 0) return Refuse("wrong number of arguments");
    double amount = args[0] == "render" ? 30 : 256;
    const std::string amountOption = args[0] == "render" ? "--seconds" : "--ticks";
    for (size_t i = operands; i < args.size(); i += 2) {
        const std::string& option = args[i];
        const std::string& value = args[i + 1];
        if (option == "--audio-filter" && args[0] == "render") {
            if (value != "card" && value != "off") return Refuse("--audio-filter takes card or off");
            Filter = value == "card" ? AudioFilter::Card : AudioFilter::Off;
            continue;
        }
        if (option != amountOption) return Refuse("unknown option " + option);
        char* end = nullptr;
        amount = std::strtod(value.c_str(), &end);
        // Text after the number, as in "5s", is refused, and so is an empty value, which reads as
        // 0. Written as !(amount > 0), the test also catches NaN.
        if (*end != '\0' || !(amount > 0) || amount > 86'400) return Refuse(option + " takes a number above 0");
    }
    if (args[0] == "render") return Render(args[1], args[2], amount);
    // The fraction is cut off: 2.9 traces two ticks.
    return TraceTicks(args[1], static_cast<long>(amount));
}
