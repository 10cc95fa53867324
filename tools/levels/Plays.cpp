/*
 * Plays a level in this process and steers it by a plan. Player prepares one run up front, and
 * each play hands a copy of it to RunGame together with a PlanHost. Pace then takes a snapshot of
 * the game once per new level frame, judges it, and lets the Executor choose the keys for the next
 * frame, which go to the keyboard controller. A play is ended by throwing AbandonRun out of Pace,
 * whether it passed, was lost or ran out of plan, so the result is filled in through a reference
 * along the way.
 */
#include "tools/levels/Plays.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "game/Creatures.h"
#include "launcher/Launch.h"
#include "platform/Host.h"
#include "platform/KeyboardController.h"
#include "tools/content/Formats.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t Break = 0x80, Left = 0x4B, Right = 0x4D, Ctrl = 0x1D, Space = 0x39;
constexpr int TapFrames = 3;
constexpr int StuckFrames = 24;    // standing still this long while walking: a wall, a hole's edge
constexpr int StepLimit = 70 * 40; // no macro move lasts longer
constexpr int SettleFrames = 140;  // after the plan: time for the last ones to leave
constexpr int SelectTries = 8;
constexpr double FrameLengthUs = 1e6 / 70;

// Rounds to the nearest frame of about 14286 us: 20000 us after frame 0 is frame 1, 22000 us is
// frame 2. With floor, times well before the level come out negative instead of being cut to 0.
int LevelFrameAt(int64_t nowNs) {
    return int(std::floor((double(nowNs) / 1000 - double(LevelFrameUs(0))) / FrameLengthUs + 0.5));
}

// Slot 0 keeps its defaults, so a selection of 0 reads as a creature that is not present.
Frame Look(const LevelSource& level) {
    Frame f;
    for (int k = 1; k <= 6; ++k) {
        const Creature& c = Game.Creatures[size_t(k)];
        Seen& s = f.creature[size_t(k)];
        s.present = level.present[size_t(k)];
        s.gone = c.life == 0;
        s.acting = c.state == CreatureState::Action;
        s.dying = c.state == CreatureState::Dying;
        s.facing = c.facing == FacingLeft ? -1 : 1;
        s.x = c.x + (s.facing > 0 ? CentreRight : CentreLeft);
        s.y = c.y + FeetRow;
    }
    f.selected = Game.SelectedCreature;
    f.saved = Game.CreaturesSaved;
    f.atStart = Game.CreaturesAtStart;
    f.left = Game.CreaturesLeft;
    f.timeLeft = Game.TimeLeft;
    f.red = Game.WallSwitchUsed;
    f.blue = Game.BridgeSwitchUsed;
    return f;
}

struct Finished {};

// Works through the plan a frame at a time: what it sees in frame f decides the keys struck
// in frame f + 1.
class Executor {
  public:
    // The plan is copied because Home steps insert further steps into it.
    Executor(const Plan& plan, int exitX) : steps(plan), exitX(exitX) {}

    std::vector<SolutionKey> Decide(const Frame& now, int f) {
        out.clear();
        // Several steps may end in the same frame, so a finished one costs no time. The bound of
        // 16 keeps a long run of instant steps from holding up the frame; the rest go on in the
        // next.
        for (int guard = 0; guard < 16 && index < steps.size(); ++guard) {
            if (started != index) Begin(now, f);
            if (!Run(now, f)) break;
            ++index;
        }
        // With the plan used up, all keys are let go and the game gets 140 frames, two seconds, to
        // reach a pass before the play counts as failed.
        if (index >= steps.size()) {
            Want({}, f);
            if (settleUntil < 0) settleUntil = f + SettleFrames;
            if (f >= settleUntil) failed = true;
        }
        for (auto it = pending.begin(); it != pending.end();)
            if (it->frame == f + 1) {
                Strike(it->frame, it->scanCode);
                it = pending.erase(it);
            } else {
                ++it;
            }
        return out;
    }
    bool failed = false;

  private:
    void Strike(int frame, uint8_t code) {
        out.push_back({frame, code});
        held[code & 0x7F] = !(code & Break);
    }
    // The keys held from the next frame on; a tap under way keeps its own release.
    void Want(const std::vector<uint8_t>& keys, int f) {
        const auto tapping = [this](uint8_t code) {
            return std::any_of(pending.begin(), pending.end(),
                               [code](const SolutionKey& k) { return k.scanCode == (code | Break); });
        };
        // Releases go out before presses, so a turn from right to left never has both arrows down.
        for (auto& [code, down] : held)
            if (down && std::find(keys.begin(), keys.end(), code) == keys.end() && !tapping(code))
                Strike(f + 1, code | Break);
        for (uint8_t code : keys)
            if (!held[code]) Strike(f + 1, code);
    }
    // Decided in frame 100, the press falls in 101 and the release in 104; the release waits in
    // pending until Decide reaches frame 103.
    void Tap(uint8_t code, int f) {
        Strike(f + 1, code);
        pending.push_back({f + 1 + TapFrames, uint8_t(code | Break)});
    }
    bool Pending() const { return !pending.empty(); }

    void Begin(const Frame& now, int f) {
        started = index;
        begun = f;
        tries = 0;
        nextKey = 0;
        nextTap = f;
        Step& s = steps[index];
        const Seen& c = now.creature[size_t(now.selected)];
        lastX = c.x;
        lastY = c.y;
        fallFrames = calm = 0;
        tappedInFall = false;
        still = 0;
        // A creature at column 200 with untilX 140 walks left; without untilX the exit sets the
        // direction. awayFromExit overrides both this and a given dir.
        const int toward = s.untilX >= 0 ? s.untilX : exitX;
        dir = s.dir ? s.dir : (toward >= c.x ? 1 : -1);
        if (s.awayFromExit) dir = exitX >= c.x ? -1 : 1;
        // This must stay last: the insertion may move the steps in memory and leave s dangling.
        if (s.kind == StepKind::Home) ExpandHome(now);
    }

    // Everyone still in play goes home in turn, the order given or by number.
    void ExpandHome(const Frame& now) {
        // An order of 1624 sends 1, 6, 2 and 4; creatures it leaves out are not sent.
        std::string order = steps[index].creature ? std::to_string(steps[index].creature) : "123456";
        std::vector<Step> walks;
        for (char digit : order) {
            const int k = digit - '0';
            if (k < 1 || k > 6 || !now.creature[size_t(k)].present || now.creature[size_t(k)].gone) continue;
            Step select, walk;
            select.kind = StepKind::Select;
            select.creature = k;
            walk.kind = StepKind::Walk;
            walk.frames = StepLimit;
            walks.push_back(select);
            if (steps[index].roundabout) {
                Step away = walk;
                away.awayFromExit = true;
                away.frames = StepLimit / 4;
                walks.push_back(away);
            }
            walks.push_back(walk);
        }
        // The walks go right behind the Home step, which Run reports as over at once, so they are
        // next in line.
        steps.insert(steps.begin() + long(index) + 1, walks.begin(), walks.end());
    }

    // True when the step is over.
    bool Run(const Frame& now, int f) {
        const Step& s = steps[index];
        const Seen& c = now.creature[size_t(now.selected)];
        // Tested only in the step's first frame: passing the column later does not cut the step
        // short.
        if (f == begun && s.pastX >= 0 && (s.pastDir > 0 ? c.x >= s.pastX : c.x <= s.pastX)) return true;
        switch (s.kind) {
        case StepKind::Keys:
            // Keys due in a frame already past (a plan's first frames) are struck at once.
            for (; nextKey < s.keys.size(); ++nextKey) {
                // For a step begun in frame 50, a key at 4 is struck in 55; with fromLevelStart it
                // is struck in level frame 4.
                const int at = (s.fromLevelStart ? 0 : begun + 1) + s.keys[nextKey].frame;
                if (at > f + 1) return false;
                Strike(f + 1, s.keys[nextKey].scanCode);
            }
            return true;
        case StepKind::Select:
            // The step also waits for Space to be let go, so the next step does not start in the
            // middle of a tap.
            if (now.selected == s.creature && !Pending()) return true;
            Want({}, f);
            if (f >= nextTap && !Pending()) {
                if (++tries > SelectTries) failed = true;
                Tap(Space, f);
                // The next tap comes 8 frames after this one at the earliest, which leaves Space
                // up for a few frames between. Wanting a ninth tap fails the play.
                nextTap = f + 2 * TapFrames + 2;
            }
            return false;
        case StepKind::Walk: return Walk(s, c, f);
        case StepKind::Act:
            if (f == begun) Want({Ctrl}, f);
            // The key goes down in begun + 1 and up after max(frames, 3) frames, so a shorter hold
            // is stretched to a tap's length.
            if (f - begun < std::max(s.frames, TapFrames)) return false;
            Want({}, f);
            return true;
        case StepKind::Wait:
            Want({}, f);
            if (s.frames) return f - begun >= s.frames;
            // The first frames do not count, since an action just asked for may not show yet and
            // would look finished.
            return (f - begun > 2 && !c.acting) || f - begun > StepLimit;
        case StepKind::Home: return true;
        }
        return true;
    }

    bool Walk(const Step& s, const Seen& c, int f) {
        if (c.gone || f - begun >= (s.frames ? s.frames : StepLimit)) return Stop(f);
        const bool falling = c.y > lastY;
        // The frames seen and the game's frames need not pair up one to one, so a fall ends only
        // after two looks without a drop.
        calm = falling ? 0 : calm + 1;
        // Rows grow downward, so a larger y is a fall. Acting also resets the count, which lets
        // stairs begun in mid-air be followed by another tap in the next stretch of falling.
        if (calm >= 2 || c.acting) {
            fallFrames = 0;
            tappedInFall = false;
        } else if (falling) {
            ++fallFrames;
        }
        still = (c.x == lastX && c.y == lastY && !c.acting) ? still + 1 : 0;
        lastX = c.x;
        lastY = c.y;
        // Not tested in the first frame, so even a creature already at the column gets its arrow
        // key struck once.
        if (f > begun && s.untilX >= 0 && (dir > 0 ? c.x >= s.untilX : c.x <= s.untilX)) return Stop(f);
        if (f > begun + 1 && s.untilFall && falling) return Stop(f);
        if (still >= StuckFrames) return Stop(f);
        // With stairsAfterFrames at 5 the tap comes at the sixth falling frame, and once per fall.
        if (s.stairsAfterFrames >= 0 && fallFrames > s.stairsAfterFrames && !tappedInFall && !Pending()) {
            Tap(Ctrl, f);
            tappedInFall = true;
        }
        if (s.tapEvery && !c.acting && !Pending() && (f - begun) % s.tapEvery == 0) Tap(Ctrl, f);
        Want({dir > 0 ? Right : Left}, f);
        return false;
    }
    // The walk is over only when no tap is waiting for its release; otherwise the next step would
    // begin with Ctrl still down.
    bool Stop(int f) {
        Want({}, f);
        return !Pending();
    }

    std::vector<Step> steps;
    int exitX;
    size_t index = 0, started = SIZE_MAX, nextKey = 0;
    int begun = 0, tries = 0, nextTap = 0, lastX = 0, lastY = 0, fallFrames = 0, calm = 0, still = 0, dir = 1;
    bool tappedInFall = false;
    int settleUntil = -1;
    std::map<uint8_t, bool> held;
    std::vector<SolutionKey> pending, out;
};

class PlanHost : public Host {
  public:
    PlanHost(const LevelSource& level, const Plan& plan, int exitX, PlayResult& result, bool keepTrace)
        : level(level), executor(plan, exitX), result(result), keepTrace(keepTrace) {}
    void VideoModeChanged(uint8_t) override {}
    void Present(const uint8_t*, const uint8_t*) override {}
    bool Showing() const override { return false; }
    int64_t Pace(int64_t nowNs, int64_t targetNs) override {
        const int f = LevelFrameAt(nowNs);
        // Pace may be called more than once within a frame; snapshot, judgement and keys happen
        // for the first call only.
        if (f <= frame || f < 0) return targetNs;
        frame = f;
        Frame now = Look(level);
        // Judge compares saved with atStart, and 0 against 0 could pass for a finished level.
        if (now.atStart == 0) return targetNs; // the level is not built yet
        now.frame = f;
        if (keepTrace) result.trace.push_back(now);
        // Judging comes first, since it throws once the play is decided and no more keys should be
        // struck then.
        Judge(now, f);
        int64_t stop = targetNs;
        for (const SolutionKey& k : executor.Decide(now, f)) {
            const int64_t atNs = LevelFrameUs(k.frame) * 1000;
            KbcArrive(atNs, k.scanCode);
            result.struck.push_back(k);
            stop = std::min(stop, atNs);
        }
        // Leaves both passed and lost false, as running out of time does.
        if (executor.failed) throw AbandonRun{};
        return stop;
    }

  private:
    // A need once met stays met for the rest of the play, even if the creature moves off. A death
    // is checked before the pass.
    void Judge(const Frame& now, int f) {
        for (size_t i = 0; i < level.needs.size(); ++i) {
            const LevelNeed& need = level.needs[i];
            if (need.plate) {
                result.needsMet[i] = result.needsMet[i] || (need.plate == TerrainWallSwitch ? now.red : now.blue);
                continue;
            }
            const Seen& c = now.creature[size_t(need.creature)];
            if (c.acting && c.x >= need.fromX && c.x <= need.toX && c.y >= need.fromY && c.y <= need.toY)
                result.needsMet[i] = true;
        }
        bool dying = now.left < now.atStart;
        for (const Seen& c : now.creature) dying = dying || (c.present && c.dying);
        if (dying || now.timeLeft == 0) {
            result.lost = dying;
            throw AbandonRun{};
        }
        if (now.saved == now.atStart) {
            result.passed = true;
            result.endFrame = f;
            result.framesLeft = now.timeLeft;
            throw AbandonRun{};
        }
    }

    const LevelSource& level;
    Executor executor;
    PlayResult& result;
    bool keepTrace;
    int frame = -1;
};

// The data folder with this level's terrain map in place of the one built from the shipped
// source: every other file is linked.
fs::path ScratchData(const LevelSource& level, const fs::path& data, const fs::path& work) {
    const fs::path scratch = work / "data";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    char map[16];
    std::snprintf(map, sizeof map, "Blevel%02d.gfx", level.number);
    // The level's own map must not be linked: writing it below would go through the link and
    // overwrite the file in the data folder. Link targets are absolute because a relative one
    // would be resolved from the scratch folder.
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename() != map)
            fs::create_symlink(fs::absolute(entry.path()), scratch / entry.path().filename());
    PaletteBytes palette{};
    std::ifstream(data / "Pibbets.pal", std::ios::binary).read(reinterpret_cast<char*>(palette.data()), 768);
    WriteFileBytes((scratch / map).string(), EncodePcx(level.terrain, palette));
    return scratch;
}

} // namespace

Player::Player(const LevelSource& level, const fs::path& data, const fs::path& work) : level(level), work(work) {
    fs::create_directories(work);
    dataDir = ScratchData(level, data, work);
    // The average is over exit pixels, so two separate exits give a column between them. A level
    // without any keeps the default of 160.
    int sum = 0, count = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (level.terrain.At(x, y) == TerrainExit) {
                sum += x;
                ++count;
            }
    if (count) exitX = sum / count;
    // Every play starts from this plan: a replay without keys, with a save folder of our own.
    // A play ends before the game writes a file (at the level's end or a loss), so the folder
    // stays as the replay's start files left it.
    const fs::path save = work / "save", replay = work / "start.replay";
    fs::remove_all(save);
    fs::create_directories(save);
    std::ofstream(replay) << PlayReplay(level, {}, level.seconds * 70 * 5);
    Options options;
    options.saveDir = save.string();
    options.saveDirGiven = true;
    options.dataDir = dataDir.string();
    options.headless = true;
    options.replayFile = replay.string();
    PlanResult prepared = PrepareRun(options, false);
    if (!prepared.error.empty()) throw std::runtime_error(prepared.error);
    start = prepared.plan;
    start.quietConsole = true;
}

PlayResult Player::Play(const Plan& plan, bool keepTrace) {
    // Works on a copy, so settings changed for one play do not carry over to the next.
    RunPlan run = start;
    return Run(run, plan, keepTrace);
}

PlayResult Player::PlayKeys(const std::vector<SolutionKey>& keys, int64_t timeOfDayMs) {
    RunPlan run = start;
    if (timeOfDayMs >= 0) run.settings.timeOfDayMs = timeOfDayMs;
    // Even a bare key list runs through the Executor: after its last key anything still held is
    // let go, and the level has the settling time left to pass.
    Step step;
    step.keys = keys;
    step.fromLevelStart = true;
    return Run(run, {step}, false);
}

PlayResult Player::Run(RunPlan& run, const Plan& plan, bool keepTrace) {
    ++plays;
    PlayResult result;
    // Sized before the host exists, as Judge writes to it by the need's index.
    result.needsMet.assign(level.needs.size(), false);
    PlanHost host(level, plan, exitX, result, keepTrace);
    RunGame(run, &host);
    start.describeCard = false; // sound.cfg is written now, and stays
    return result;
}

std::string PlayReplay(const LevelSource& level, const std::vector<SolutionKey>& keys, int endFrame) {
    LevelSource played = level;
    played.keys = keys;
    played.endFrame = endFrame;
    return SolutionReplay(played);
}
