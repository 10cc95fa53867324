#include "launcher/ReplayRun.h"

#include <algorithm>
#include <cstdio>

#include "launcher/DataFolder.h"
#include "launcher/ErrorLine.h"
#include "launcher/InputFile.h"
#include "platform/Files.h"

namespace fs = std::filesystem;

const char* const ReplayStartFiles[3] = {"Settings.Set", "SAVEFILE.DAT", "sound.cfg"};

namespace {

constexpr int64_t ReplayTailNs = 5 * NsPerSecond;
// A replay is text of a few bytes a key: this is hours of play and stops a device or a
// runaway file from filling memory.
constexpr size_t MaxReplayBytes = 32u << 20;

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

std::string ReadReplay(const std::string& file, Replay& replay) {
    // A pipe too, so that a replay can come straight from another program.
    const InputFile input = ReadInputFile(file, MaxReplayBytes, InputKinds::RegularOrPipe);
    if (!input.error.empty()) return "cannot read replay " + file + ": " + input.error;
    ReplayParse parsed = ParseReplay(input.text);
    if (!parsed.error.empty()) return "replay " + file + ": " + parsed.error;
    replay = std::move(parsed.replay);
    return {};
}

} // namespace

SoundCardSettings CardSettings(const ReplaySoundCard& card) {
    return SoundCardSettings{card.present, card.basePort, card.irq, card.dmaChannel};
}

std::string PrepareReplay(RunPlan& plan) {
    Replay r;
    if (std::string error = ReadReplay(plan.options.replayFile, r); !error.empty()) return error;
    MachineSettings& s = plan.settings;
    s.timeOfDayMs = r.timeOfDayMs;
    if (r.soundCard) s.soundCard = CardSettings(*r.soundCard);
    // A replay that names its card but carries no sound.cfg of its own reads one that
    // describes that card, whatever the data folder holds.
    const bool carriesConfig = std::any_of(r.files.begin(), r.files.end(), [](const ReplayFile& f) {
        return f.contents && NamesMatch(f.name, "sound.cfg");
    });
    plan.describeCard = r.soundCard.has_value() && !carriesConfig;
    s.params = r.params;
    if (!r.language.empty()) plan.options.language = r.language;
    plan.startLevel = r.level;
    plan.startDifficulty = r.difficulty;
    plan.skipIntro = r.skipIntro;
    if (!plan.options.saveDirGiven) {
        plan.temporarySaveDir = TemporaryFolder::Make("pibbets-replay");
        if (!plan.temporarySaveDir) return "cannot make a temporary save folder";
        s.saveDir = plan.temporarySaveDir->path;
    }
    if (std::string error = WriteStartFiles(r, s.saveDir); !error.empty()) return error;
    if (!r.dataFingerprint.empty() && r.dataFingerprint != DataFingerprint(s.dataDir))
        ErrorLine("warning: the replay was recorded with other data");
    plan.stopAtNs = r.endUs * NsPerUs + ReplayTailNs;
    plan.replay = std::move(r);
    return {};
}

Replay StartFiles(const RunPlan& plan) {
    Replay r;
    r.timeOfDayMs = plan.settings.timeOfDayMs;
    const SoundCardSettings& card = plan.settings.soundCard;
    r.soundCard = ReplaySoundCard{card.present, card.basePort, card.irq, card.dmaChannel};
    r.params = plan.settings.params;
    r.language = plan.options.language.empty() ? "nl" : plan.options.language;
    for (const char* name : ReplayStartFiles) {
        ReplayFile file{name, std::nullopt};
        // One the game cannot open is as good as absent to it. The card's sound.cfg is kept as
        // the game reads it, wherever it comes from, so that a replay meets the same card.
        std::vector<uint8_t> bytes;
        if (NamesMatch(name, "sound.cfg") ? ReadAsOpened(name, plan.settings, bytes)
                                          : ReadBoundedFile(plan.settings.saveDir / name, MaxFileBytes, bytes).empty())
            file.contents = std::move(bytes);
        r.files.push_back(file);
    }
    r.level = plan.startLevel;
    r.difficulty = plan.startDifficulty;
    r.skipIntro = plan.skipIntro;
    return r;
}

Replay StartState(const RunPlan& plan) {
    Replay r = StartFiles(plan);
    r.dataFingerprint = DataFingerprint(plan.settings.dataDir);
    return r;
}

PlanResult RebuildPlan(const RunPlan& ran, std::vector<ReplayKey> liveKeys, int64_t atNs) {
    PlanResult result;
    RunPlan& next = result.plan;
    next = ran;
    const bool watching = ran.replay && !ran.playsOnAfterReplay;
    Replay replay = watching ? *ran.replay : ran.start.value_or(Replay{});
    if (!watching) {
        replay.keys = std::move(liveKeys);
        replay.endUs = atNs / NsPerUs;
        next.playsOnAfterReplay = true;
        if (next.mirrorSaveDir.empty()) next.mirrorSaveDir = ran.settings.saveDir;
    }
    next.outputsWrittenUntilNs = atNs;
    next.temporarySaveDir = TemporaryFolder::Make("pibbets-rewind");
    if (!next.temporarySaveDir) {
        result.error = "cannot make a temporary save folder";
        return result;
    }
    next.settings.saveDir = next.temporarySaveDir->path;
    result.error = WriteStartFiles(replay, next.settings.saveDir);
    next.replay = std::move(replay);
    return result;
}
