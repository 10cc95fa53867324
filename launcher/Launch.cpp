#include "launcher/Launch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <map>
#include <ctime>
#include <unistd.h>

#include "frame/Frame.h"
#include "game/GameState.h"
#include "input/Keyboard.h"
#include "launcher/DataCheck.h"
#include "launcher/CardSetUp.h"
#include "launcher/DataFolder.h"
#include "launcher/DroCapture.h"
#include "launcher/ErrorLine.h"
#include "launcher/Language.h"
#include "launcher/Png.h"
#include "launcher/QuitSignals.h"
#include "launcher/ReplayRun.h"
#include "music/Music.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Host.h"
#include "platform/KeyboardController.h"
#include "platform/Memory.h"
#include "platform/Mixer.h"
#include "platform/Runtime.h"
#include "platform/StartState.h"
#include "platform/Vga.h"
#include "screens/Screens.h"
#include "sound/SampleFiles.h"
#include "sound/SamplePlayback.h"
#include "sound/SoundConfig.h"
#include "video/Video.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t HeadlessDefaultNs = 60 * NsPerSecond;
constexpr int OutputFailedExitCode = 74; // a clean game, but what was asked for is not all written

struct CaptureState {
    fs::path dir;
    int every = 0;
    bool stopped = false;            // a frame could not be written
    std::optional<Replay> recording; // the start state, when the run is recorded
    std::vector<ReplayKey> recorded;
    bool outputFailed = false;
    size_t writesMade = 0;                               // by the game, in this run
    std::map<std::string, std::vector<uint8_t>> written; // what those writes left in the save folder
    bool operator==(const CaptureState&) const = default;
};

CaptureState Capture;
// A restored run keeps writing its frames where this run writes them, and records on from
// the keys (and counts on from the game's writes) it had then. Its save folder gets back the
// files the game had written by then, as a game loading one then finds it.
StateRestore SaveOfCapture() {
    return [recorded = Capture.recorded, writes = Capture.writesMade, written = Capture.written] {
        Capture.recorded = recorded;
        Capture.writesMade = writes;
        Capture.written = written;
        for (const auto& [name, bytes] : written) WriteToSaveFolder(name, bytes);
    };
}
RegisteredState CaptureStart{
    ModuleStateEntry{"Capture", StateOwner::Program, ResetToFresh<Capture>, CopyOfState<Capture>, SaveOfCapture}};

// Said once per output; the exit code tells it too.
void CannotWrite(const char* what, const std::string& path, int error) {
    ErrorLine("cannot write %s to %s%s%s", what, path.c_str(), error ? ": " : "", error ? std::strerror(error) : "");
    Capture.outputFailed = true;
}

// A full disk would otherwise take thousands of empty files: the first failure ends the run.
void CaptureScreen() {
    if (Capture.stopped) return;
    char name[32];
    std::snprintf(name, sizeof name, "t%012lld.png", static_cast<long long>(MachineTimeNs() / NsPerUs));
    const auto rgb = ScreenToRgb(MemoryAt(VgaWindowLinear), Vga.dac.data());
    const fs::path path = Capture.dir / name;
    errno = 0;
    if (WritePng(path.string(), ScreenWidth, ScreenHeight, rgb)) return;
    const int error = errno;
    std::error_code ec;
    fs::remove(path, ec);
    CannotWrite("a frame", path.string(), error);
    ErrorLine("frame capture stopped; the run ends here");
    Capture.stopped = true;
    RequestQuit();
}

void CaptureAtRetrace(int64_t retraceIndex) {
    if (retraceIndex % Capture.every == 0) CaptureScreen();
}

void CaptureAtTime(uint64_t) { CaptureScreen(); }

void RecordArrival(int64_t timeNs, uint8_t byte) { Capture.recorded.push_back(ReplayKey{timeNs / NsPerUs, byte}); }

// Milliseconds since local midnight: 10:20:30 gives 37230 seconds, so 37230000.
int64_t LocalTimeOfDayMs() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Whole seconds: a recording keeps the time of day as HH:MM:SS, and its replay must
    // seed the random generator as the recorded run did.
    return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000LL;
}

// Why the game could not read its files from `dir`; empty when it can.
std::string FolderProblem(const fs::path& dir) {
    std::error_code ec;
    const fs::file_status status = fs::status(dir, ec);
    if (!fs::exists(status)) return "no such folder";
    if (!fs::is_directory(status)) return "not a folder";
    if (access(dir.c_str(), R_OK | X_OK) != 0) return std::strerror(errno);
    return {};
}

// What stops a run before it starts: a data folder the game cannot read, or an output that
// would replace something other than a regular file.
std::string PathProblem(const RunPlan& plan, int& exitCode) {
    const fs::path& data = plan.settings.dataDir;
    std::error_code ec;
    if (std::string why = FolderProblem(data); !why.empty()) {
        exitCode = 1;
        return "data folder " + data.string() + ": " + why;
    }
    // A folder of something else would run a blank game. An empty one is a blank machine's
    // data on purpose, as tests use it.
    if (!fs::is_empty(data, ec) && GameFilesPresent(data) == 0) {
        exitCode = 1;
        return "data folder " + data.string() + " holds none of the game's files (--check-data tells which it needs)";
    }
    for (const std::string* output : {&plan.options.recordFile, &plan.options.captureOplFile})
        if (!output->empty() && ReplacedBy(*output).empty())
            return *output + " is not a regular file: only a regular file is replaced";
    // These are written whole at the end: a folder that cannot take them is found out now,
    // not after the whole run has been played.
    for (const std::string* output : {&plan.options.recordFile, &plan.options.captureOplFile})
        if (!output->empty())
            if (const int error = ReplaceError(*output)) {
                exitCode = OutputFailedExitCode;
                return "cannot write " + *output + ": " + std::strerror(error);
            }
    return {};
}

// A rewind's rebuilt run takes the dropped run's streams over, open as they are: a pipe's
// reader sees one stream going on, a file is cut back to the moment rewound to, and neither
// gets again what it was given.
struct KeptStreams {
    EventsState events;
    std::FILE* audio = nullptr;
    uint32_t audioFrames = 0;
    bool audioStreamed = false;
    int audioError = 0;
    bool outputFailed = false;
    bool held = false; // by a dropped run, for the one rebuilt in its place
};

KeptStreams Kept;

void KeepStreams() {
    Kept = {
        Events, Mixer.capture, Mixer.capturedFrames, Mixer.captureStreamed, Mixer.captureError, Capture.outputFailed,
        true};
    Events = EventsState{};
    Mixer.capture = nullptr;
}

void ContinueStreams(int64_t atNs) {
    Events = Kept.events;
    ContinueEventsFrom(atNs);
    Mixer.capture = Kept.audio;
    Mixer.capturedFrames = Kept.audioFrames;
    Mixer.captureStreamed = Kept.audioStreamed;
    Mixer.captureError = Kept.audioError;
    MixerContinueCaptureFrom(atNs);
    ConsoleShown.untilNs = atNs; // the start-up text was shown once
    Capture.outputFailed = Kept.outputFailed;
    Kept = KeptStreams{};
}

void OpenStreams(const Options& o) {
    if (!o.captureAudioFile.empty() && !MixerStartCapture(o.captureAudioFile))
        CannotWrite("audio", o.captureAudioFile, errno);
    if (!o.eventsFile.empty() && !OpenEventsFile(o.eventsFile)) CannotWrite("events", o.eventsFile, errno);
}

// A rebuilt run writes into a folder of its own. Its writes meet what the run they replay met:
// up to the moment rewound to, each goes as it went then; from there on, each goes to the
// player's own folder first and fails, quietly as the game's failures are, where that fails.
RunPlan* Writing = nullptr;

bool GameWrite(const std::string& name, const std::vector<uint8_t>& bytes) {
    RunPlan& plan = *Writing;
    const size_t index = Capture.writesMade++;
    bool ok;
    if (plan.playsOnAfterReplay && MachineTimeNs() < plan.replay->endUs * NsPerUs) {
        ok = (index >= plan.writesWent.size() || plan.writesWent[index]) && WriteToSaveFolder(name, bytes);
    } else {
        plan.writesWent.resize(index, true);
        ok = (plan.mirrorSaveDir.empty() || WriteFileAtomically(plan.mirrorSaveDir / name, bytes)) &&
             WriteToSaveFolder(name, bytes);
        plan.writesWent.push_back(ok);
    }
    if (ok) Capture.written[name] = bytes;
    return ok;
}

// The game plays on without its files kept, as it does when a write fails; the player is told once.
void WarnOfSaveFolder(const fs::path& dir) {
    std::error_code ec;
    if (fs::create_directories(dir, ec); !ec && fs::is_directory(dir, ec)) return;
    ErrorLine("cannot make the save folder %s (%s): nothing the game writes will be kept", dir.c_str(),
              ec ? ec.message().c_str() : "not a folder");
}

} // namespace

void ForgetRecordedKeysAfter(int64_t timeNs) {
    std::erase_if(Capture.recorded, [&](const ReplayKey& k) { return k.timeUs * NsPerUs > timeNs; });
}

std::string RecordingUntil(int64_t endNs) {
    if (!Capture.recording) return {};
    Replay r = *Capture.recording;
    r.keys = Capture.recorded;
    r.endUs = endNs / NsPerUs;
    return FormatReplay(r);
}

PlanResult PrepareRun(const Options& options, bool interactive) {
    PlanResult result;
    RunPlan& plan = result.plan;
    plan.options = options;
    MachineSettings& s = plan.settings;
    s.dataDir = options.dataDir.empty() ? DefaultDataDir() : fs::path(options.dataDir);
    s.saveDir = options.saveDir.empty() ? DefaultSaveDir() : fs::path(options.saveDir);
    s.timeOfDayMs = interactive ? LocalTimeOfDayMs() : s.timeOfDayMs;
    s.params = options.params;
    if (options.heapKb) s.heapKb = *options.heapKb;
    s.audioFilter = options.audioFilter;
    result.error = PathProblem(plan, result.exitCode);
    if (result.error.empty() && !options.replayFile.empty()) result.error = PrepareReplay(plan);
    if (!result.error.empty()) return result;
    const std::string& language = plan.options.language; // a replay's own, when it names one
    s.languageDir = LanguageFolder(s.dataDir, language);
    if (s.languageDir.empty() && language == "en")
        ErrorLine("%s holds no English pictures (no en folder); the Dutch ones are shown", s.dataDir.c_str());
    if (options.replayFile.empty()) {
        WarnOfSaveFolder(s.saveDir);
        plan.skipIntro = options.skipIntro;
        if (!interactive) plan.stopAtNs = HeadlessDefaultNs;
    }
    if (options.timeOfDayMs) s.timeOfDayMs = *options.timeOfDayMs;
    if (options.soundCard) {
        s.soundCard = CardSettings(*options.soundCard);
        plan.describeCard = true;
    }
    if (plan.describeCard) DescribeCard(s);
    else if (!plan.replay || !plan.replay->soundCard) CardFromConfig(s);
    if (options.level) plan.startLevel = options.level;
    if (options.difficulty) plan.startDifficulty = options.difficulty;
    if (options.paramsGiven) s.params = options.params;
    if (options.runForSeconds) plan.stopAtNs = std::llround(*options.runForSeconds * NsPerSecond);
    return result;
}

int RunGame(RunPlan& plan, Host* host) {
    const Options& o = plan.options;
    ResetMachine(plan.settings);
    ResetProgramState();
    RemoveStaleTemporaries(plan.settings.saveDir);
    Runtime.keepConsole = plan.quietConsole;
    Machine.host = host;
    Machine.stopAtNs = plan.stopAtNs;
    Machine.quitFlag = &QuitSignalled;
    if (plan.startLevel) {
        Frame.StartLevel = static_cast<uint8_t>(*plan.startLevel);
        Frame.StartDifficulty = static_cast<uint8_t>(plan.startDifficulty.value_or(0));
    }
    Frame.SkipIntro = plan.skipIntro;
    if (plan.outputsWrittenUntilNs >= 0 && Kept.held) ContinueStreams(plan.outputsWrittenUntilNs);
    else OpenStreams(o);
    if (!o.captureFramesDir.empty()) {
        Capture.dir = o.captureFramesDir;
        std::error_code ec;
        fs::create_directories(Capture.dir, ec);
        Capture.every = o.captureEvery;
        if (Capture.every > 0) Machine.retraceObserver = CaptureAtRetrace;
        for (const double t : o.captureAt) Schedule(std::llround(t * NsPerSecond), CaptureAtTime, 0);
    }
    if (!o.recordFile.empty()) {
        Capture.recording = StartState(plan);
        KeyboardController.arrivalObserver = RecordArrival;
    }
    if (o.language == "en") AnswerInEnglish(o.recordFile.empty() ? nullptr : &Capture.recorded);
    if (!o.captureOplFile.empty()) StartOplCapture();
    if (plan.keepStart && !plan.start) plan.start = StartFiles(plan);
    if (plan.replay)
        for (const ReplayKey& k : plan.replay->keys) KbcArrive(k.timeUs * NsPerUs, k.byte);
    Writing = &plan;
    FileWriteHook = GameWrite;

    LogEvent("start", {{"params", JoinedParams()}, {"testMode", SpellsAccessCode(JoinedParams())}});
    int exitCode = RunAbandoned;
    try {
        exitCode = RunProgram(GameMain);
    } catch (const AbandonRun&) {}
    FileWriteHook = nullptr;
    Writing = nullptr;
    if (exitCode == RunAbandoned) {
        KeepStreams();
        return exitCode;
    }
    if (const int error = MixerFinishCapture(MachineTimeNs())) CannotWrite("audio", o.captureAudioFile, error);
    if (const int error = CloseEventsFile()) CannotWrite("events", o.eventsFile, error);
    errno = 0;
    if (!o.captureOplFile.empty() && !WriteOplCapture(o.captureOplFile, MachineTimeNs()))
        CannotWrite("the OPL capture", o.captureOplFile, errno);

    if (!o.recordFile.empty()) {
        const std::string text = RecordingUntil(Machine.quitAtNs >= 0 ? Machine.quitAtNs : MachineTimeNs());
        errno = 0;
        if (!WriteFileAtomically(o.recordFile, std::vector<uint8_t>(text.begin(), text.end())))
            CannotWrite("the recording", o.recordFile, errno);
    }
    return exitCode == 0 && Capture.outputFailed ? OutputFailedExitCode : exitCode;
}
