#include "launcher/Launch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "frame/Frame.h"
#include "game/GameState.h"
#include "input/Keyboard.h"
#include "launcher/DataFolder.h"
#include "launcher/DroCapture.h"
#include "launcher/Png.h"
#include "launcher/QuitSignals.h"
#include "music/Music.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/KeyboardController.h"
#include "platform/Memory.h"
#include "platform/Mixer.h"
#include "platform/Runtime.h"
#include "platform/Vga.h"
#include "screens/Screens.h"
#include "sound/SampleFiles.h"
#include "sound/SamplePlayback.h"
#include "sound/SoundConfig.h"
#include "video/Video.h"

namespace fs = std::filesystem;

const char* const ReplayStartFiles[3] = {"Settings.Set", "SAVEFILE.DAT", "sound.cfg"};

namespace {

constexpr int64_t HeadlessDefaultNs = 60 * NsPerSecond;
constexpr int64_t ReplayTailNs = 5 * NsPerSecond;

struct CaptureState {
    fs::path dir;
    int every = 0;
    std::vector<ReplayKey> recorded;
};

CaptureState Capture;

void CaptureScreen() {
    char name[32];
    std::snprintf(name, sizeof name, "t%012lld.png", static_cast<long long>(MachineTimeNs() / NsPerUs));
    const auto rgb = ScreenToRgb(MemoryAt(VgaWindowLinear), Vga.dac.data());
    if (!WritePng((Capture.dir / name).string(), 320, 200, rgb))
        std::fprintf(stderr, "pibbets: cannot write %s\n", (Capture.dir / name).c_str());
}

void CaptureAtRetrace(int64_t retraceIndex) {
    if (retraceIndex % Capture.every == 0) CaptureScreen();
}

void CaptureAtTime(uint64_t) { CaptureScreen(); }

void RecordArrival(int64_t timeNs, uint8_t byte) { Capture.recorded.push_back(ReplayKey{timeNs / NsPerUs, byte}); }

int64_t LocalTimeOfDayMs() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Whole seconds: a recording keeps the time of day as HH:MM:SS, and its replay must
    // seed the random generator as the recorded run did.
    return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000LL;
}

bool ReadTextFile(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// The replay's start files, written into the folder the run saves to.
std::string WriteStartFiles(const Replay& replay, const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const ReplayFile& file : replay.files) {
        if (!IsPlainFileName(file.name)) return "replay names a file that is not a plain name: " + file.name;
        const fs::path path = dir / file.name;
        if (!file.contents) fs::remove(path, ec);
        else if (!WriteFileAtomically(path, *file.contents)) return "cannot write " + path.string();
    }
    return {};
}

Replay StartState(const RunPlan& plan) {
    Replay r;
    r.dataFingerprint = DataFingerprint(plan.settings.dataDir);
    r.timeOfDayMs = plan.settings.timeOfDayMs;
    const SoundCardSettings& card = plan.settings.soundCard;
    r.soundCard = ReplaySoundCard{card.present, card.basePort, card.irq, card.dmaChannel};
    r.params = plan.settings.params;
    for (const char* name : ReplayStartFiles) {
        ReplayFile file{name, std::nullopt};
        const fs::path path = plan.settings.saveDir / name;
        std::ifstream in(path, std::ios::binary);
        if (in) file.contents = std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
        r.files.push_back(file);
    }
    r.level = plan.startLevel;
    r.difficulty = plan.startDifficulty;
    return r;
}

SoundCardSettings CardSettings(const ReplaySoundCard& card) {
    return SoundCardSettings{card.present, card.basePort, card.irq, card.dmaChannel};
}

// The set-up program's part: sound.cfg describes the virtual card (port code, line, DMA
// channel; channel 0 for no card). Written when no folder holds one, or when the command
// line names the card, as running the set-up program again would.
void WriteSoundConfig(const MachineSettings& s, bool cardGiven) {
    if (!cardGiven && !ResolveForReading("sound.cfg").empty()) return;
    const SoundCardSettings& card = s.soundCard;
    const std::string text = std::to_string((card.basePort - 0x200) / 16) + " " + std::to_string(card.irq) + " " +
                             std::to_string(card.present ? card.dmaChannel : 0) + "\r\n";
    if (!WriteFileAtomically(s.saveDir / "sound.cfg", std::vector<uint8_t>(text.begin(), text.end())))
        std::fprintf(stderr, "pibbets: cannot write %s\n", (s.saveDir / "sound.cfg").c_str());
}

} // namespace

void ResetProgramState() {
    Video = VideoState{};
    Keyboard = KeyboardState{};
    SoundConfig = SoundConfigState{};
    SamplePlayback = SamplePlaybackState{};
    SampleFiles = SampleFilesState{};
    Game = GameStateData{};
    Frame = FrameState{};
    FmDriver = FmDriverState{};
    MusicTimer = MusicTimerState{};
    Sequencer = SequencerState{};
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

    if (!options.replayFile.empty()) {
        std::string text;
        if (!ReadTextFile(options.replayFile, text)) {
            result.error = "cannot read replay " + options.replayFile;
            return result;
        }
        ReplayParse parsed = ParseReplay(text);
        if (!parsed.error.empty()) {
            result.error = "replay " + options.replayFile + ": " + parsed.error;
            return result;
        }
        const Replay& r = parsed.replay;
        s.timeOfDayMs = r.timeOfDayMs;
        if (r.soundCard) s.soundCard = CardSettings(*r.soundCard);
        // A replay that names its card but carries no sound.cfg of its own gets one that
        // describes that card, whatever the data folder holds.
        const bool carriesConfig = std::any_of(r.files.begin(), r.files.end(), [](const ReplayFile& f) {
            return f.contents && NamesMatch(f.name, "sound.cfg");
        });
        plan.describeCard = r.soundCard.has_value() && !carriesConfig;
        s.params = r.params;
        plan.startLevel = r.level;
        plan.startDifficulty = r.difficulty;
        if (options.saveDir.empty()) {
            char pattern[] = "/tmp/pibbets-replay-XXXXXX";
            if (!mkdtemp(pattern)) {
                result.error = "cannot make a temporary save folder";
                return result;
            }
            plan.temporarySaveDir = pattern;
            s.saveDir = pattern;
        }
        if (std::string error = WriteStartFiles(r, s.saveDir); !error.empty()) {
            result.error = error;
            return result;
        }
        if (!r.dataFingerprint.empty() && r.dataFingerprint != DataFingerprint(s.dataDir))
            std::fprintf(stderr, "pibbets: warning: the replay was recorded with other data\n");
        plan.stopAtNs = r.endUs * NsPerUs + ReplayTailNs;
        plan.replay = std::move(parsed.replay);
    } else if (!interactive) {
        plan.stopAtNs = HeadlessDefaultNs;
    }
    if (options.timeOfDayMs) s.timeOfDayMs = *options.timeOfDayMs;
    if (options.soundCard) {
        s.soundCard = CardSettings(*options.soundCard);
        plan.describeCard = true;
    }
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
    Machine.host = host;
    Machine.stopAtNs = plan.stopAtNs;
    Machine.quitFlag = &QuitSignalled;
    if (plan.startLevel) {
        Frame.StartLevel = static_cast<uint8_t>(*plan.startLevel);
        Frame.StartDifficulty = static_cast<uint8_t>(plan.startDifficulty.value_or(0));
    }
    Capture = CaptureState{};
    WriteSoundConfig(plan.settings, plan.describeCard);
    if (!o.captureAudioFile.empty() && !MixerStartCapture(o.captureAudioFile))
        std::fprintf(stderr, "pibbets: cannot write audio to %s\n", o.captureAudioFile.c_str());

    if (!o.eventsFile.empty() && !OpenEventsFile(o.eventsFile))
        std::fprintf(stderr, "pibbets: cannot write events to %s\n", o.eventsFile.c_str());
    if (!o.captureFramesDir.empty()) {
        Capture.dir = o.captureFramesDir;
        std::error_code ec;
        fs::create_directories(Capture.dir, ec);
        Capture.every = o.captureEvery;
        if (Capture.every > 0) Machine.retraceObserver = CaptureAtRetrace;
        for (const double t : o.captureAt) Schedule(std::llround(t * NsPerSecond), CaptureAtTime, 0);
    }
    Replay recording;
    if (!o.recordFile.empty()) {
        recording = StartState(plan);
        KeyboardController.arrivalObserver = RecordArrival;
    }
    if (!o.captureOplFile.empty()) StartOplCapture();
    if (plan.replay)
        for (const ReplayKey& k : plan.replay->keys) KbcArrive(k.timeUs * NsPerUs, k.byte);

    LogEvent("start", {{"params", JoinedParams()}, {"testMode", SpellsAccessCode(JoinedParams())}});
    const int exitCode = RunProgram(GameMain);
    MixerFinishCapture(MachineTimeNs());
    CloseEventsFile();
    if (!o.captureOplFile.empty() && !WriteOplCapture(o.captureOplFile, MachineTimeNs()))
        std::fprintf(stderr, "pibbets: cannot write the OPL capture to %s\n", o.captureOplFile.c_str());

    if (!o.recordFile.empty()) {
        recording.keys = Capture.recorded;
        recording.endUs = (Machine.quitAtNs >= 0 ? Machine.quitAtNs : MachineTimeNs()) / NsPerUs;
        const std::string text = FormatReplay(recording);
        if (!WriteFileAtomically(o.recordFile, std::vector<uint8_t>(text.begin(), text.end())))
            std::fprintf(stderr, "pibbets: cannot write the recording to %s\n", o.recordFile.c_str());
    }
    if (!plan.temporarySaveDir.empty()) {
        std::error_code ec;
        fs::remove_all(plan.temporarySaveDir, ec);
    }
    return exitCode;
}
