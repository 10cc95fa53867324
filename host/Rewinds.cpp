#include "host/Rewinds.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "launcher/DataFolder.h"
#include "launcher/ReplayRun.h"
#include "platform/Files.h"
#include "platform/KeyboardController.h"
#include "platform/Mixer.h"

namespace {

RewindingHost* Observed = nullptr; // the host whose run is at a frame boundary

void ObservedBoundary() { Observed->AtFrameBoundary(); }

// Past the most kept, the snapshot whose neighbours lie closest together goes: what is left
// stays evenly spread over the whole run, the newest always kept.
void Thin(std::vector<MachineSnapshot>& snapshots) {
    while (snapshots.size() > MaxSnapshots) {
        size_t drop = 1;
        for (size_t i = 2; i + 1 < snapshots.size(); ++i)
            if (snapshots[i + 1].timeNs - snapshots[i - 1].timeNs <
                snapshots[drop + 1].timeNs - snapshots[drop - 1].timeNs)
                drop = i;
        snapshots.erase(snapshots.begin() + static_cast<long>(drop));
    }
}

// The snapshot's keyboard holds the keys as they had arrived then; from then on the rebuild's
// own keys arrive, as they did.
void RescheduleKeysAfter(int64_t timeNs, const std::vector<ReplayKey>& keys) {
    auto& queue = KeyboardController.queue;
    std::erase_if(queue, [&](const KeyboardArrival& a) { return a.timeNs > timeNs; });
    ForgetRecordedKeysAfter(timeNs);
    for (const ReplayKey& k : keys)
        if (k.timeUs * NsPerUs > timeNs) KbcArrive(k.timeUs * NsPerUs, k.byte);
}

} // namespace

RewindingHost::~RewindingHost() {
    if (Observed != this) return;
    Observed = nullptr;
    FrameBoundaryObserver = nullptr;
}

void RewindingHost::RebuildUntil(int64_t atNs, std::vector<ReplayKey> keysBefore) {
    taken = std::move(keysBefore);
    rebuildUntilNs = atNs;
    changedAtNs = -1;
    run = PacedRun{};
    while (!snapshots.empty() && snapshots.back().timeNs > atNs) snapshots.pop_back();
    restorePending = !snapshots.empty();
    Observed = this;
    FrameBoundaryObserver = ObservedBoundary;
}

void RewindingHost::AtFrameBoundary() {
    const int64_t nowNs = MachineTimeNs();
    if (restorePending) {
        restorePending = false;
        const MachineSnapshot& latest = snapshots.back();
        if (latest.timeNs <= nowNs) return; // the run is past it already
        RestoreSnapshot(latest);
        // A replay watched keeps its keys, all scheduled from the start; a live run's are ours.
        if (!taken.empty()) RescheduleKeysAfter(latest.timeNs, taken);
        return;
    }
    if (!Showing() || (!snapshots.empty() && nowNs < snapshots.back().timeNs + SnapshotEveryNs)) return;
    snapshots.push_back(TakeSnapshot());
    Thin(snapshots);
}

std::vector<ReplayKey> RewindingHost::KeysUntil(int64_t atNs) const {
    std::vector<ReplayKey> kept;
    for (const ReplayKey& k : taken)
        if (k.timeUs * NsPerUs <= atNs) kept.push_back(k);
    return kept;
}

void RewindingHost::PictureChanged() { changedAtNs = MachineTimeNs(); }

// A picture that has stood still since (a lost level waiting for a key) is passed over at
// once: the first step lands a second before it last changed.
void RewindingHost::StepBack(int64_t nowNs) {
    const int64_t fromNs = changedAtNs >= 0 ? std::min(nowNs, changedAtNs) : nowNs;
    rewindToNs = std::max<int64_t>(0, (fromNs - RewindStepNs) / NsPerUs * NsPerUs);
    throw AbandonRun{};
}

TimeDecision RewindingHost::DecideTime(TimeInputs in) {
    in.nextStepWallNs = ShowingAStep() ? shownSinceWallNs + RewindStepWallNs : -1;
    const TimeDecision d = ::DecideTime(run.time, in);
    if (d.action == TimeAction::StepBack) StepBack(in.nowNs);
    return d;
}

int64_t RewindingHost::Deliver(const std::vector<uint8_t>& keys, int64_t atNs) {
    for (const uint8_t byte : keys) {
        KbcArrive(atNs, byte);
        taken.push_back(ReplayKey{atNs / NsPerUs, byte});
    }
    return atNs;
}

void RewindingHost::RebuildReached(int64_t wallNs) {
    rebuildUntilNs = -1;
    Machine.presentedScreen.clear(); // what was presented before the rebuild is not on show
    shownSinceWallNs = wallNs;
}

std::vector<uint8_t> RewindingHost::EndRewind(int64_t nowNs) {
    if (!ShowingAStep()) return {};
    shownSinceWallNs = -1;
    return ReleasesOf(KeysUntil(nowNs));
}

bool RewindingHost::SaveRunSoFar(int64_t nowNs, const std::filesystem::path& path) const {
    if (!running || !running->start) return false;
    Replay r = *running->start;
    r.dataFingerprint = DataFingerprint(running->settings.dataDir);
    r.keys = KeysUntil(nowNs);
    r.endUs = nowNs / NsPerUs;
    const std::string text = FormatReplay(r);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    return WriteFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void RewindingHost::SetAudioFilter(AudioFilter filter) {
    Mixer.filter = filter;
    if (running) running->settings.audioFilter = filter;
}

void RewindingHost::StartAfresh(RunPlan next) {
    fresh = std::move(next);
    throw AbandonRun{};
}

std::optional<RunPlan> RewindingHost::TakeFreshPlan() {
    std::optional<RunPlan> next = std::move(fresh);
    fresh.reset();
    if (!next) return next;
    taken.clear();
    snapshots.clear(); // of the dropped run
    restorePending = false;
    rebuildUntilNs = rewindToNs = changedAtNs = shownSinceWallNs = -1;
    run = PacedRun{};
    return next;
}

std::vector<uint8_t> ReleasesOf(const std::vector<ReplayKey>& keys) {
    constexpr uint8_t Extended = 0xE0, Break = 0x80;
    std::array<bool, 256> down{};    // plain keys
    std::array<bool, 256> extDown{}; // keys after the E0 prefix
    bool extended = false;
    for (const ReplayKey& k : keys) {
        if (k.byte == Extended) {
            extended = true;
            continue;
        }
        auto& table = extended ? extDown : down;
        table[k.byte & ~Break & 0xFF] = !(k.byte & Break);
        extended = false;
    }
    std::vector<uint8_t> releases;
    for (int code = 1; code < Break; ++code) {
        if (down[static_cast<size_t>(code)]) releases.push_back(static_cast<uint8_t>(code | Break));
        if (extDown[static_cast<size_t>(code)]) {
            releases.push_back(Extended);
            releases.push_back(static_cast<uint8_t>(code | Break));
        }
    }
    return releases;
}

int RunWithRewinds(RunPlan& plan, RewindingHost& host, RunOnHost run) {
    Observed = &host;
    FrameBoundaryObserver = ObservedBoundary;
    RunPlan* running = &plan;
    RunPlan rebuilt;
    int exitCode;
    while ((host.running = running, exitCode = run(*running, &host)) == RunAbandoned) {
        if (std::optional<RunPlan> next = host.TakeFreshPlan()) {
            rebuilt = std::move(*next);
            running = &rebuilt;
            continue;
        }
        const int64_t atNs = host.RewindTargetNs();
        PlanResult next = RebuildPlan(*running, host.KeysUntil(atNs), atNs);
        if (!next.error.empty()) {
            std::fprintf(stderr, "pibbets: cannot rewind: %s\n", next.error.c_str());
            return 1;
        }
        rebuilt = std::move(next.plan);
        running = &rebuilt;
        host.RebuildUntil(atNs, rebuilt.playsOnAfterReplay ? rebuilt.replay->keys : std::vector<ReplayKey>{});
    }
    FrameBoundaryObserver = nullptr;
    return exitCode;
}
