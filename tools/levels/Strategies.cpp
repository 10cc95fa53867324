#include "tools/levels/Strategies.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

namespace {

constexpr uint8_t Break = 0x80, Ctrl = 0x1D;
constexpr int Builder = 3, Digger = 4, Blaster = 5, Tunneller = 2;
constexpr int MostStarts = 8;
// The blaster first: its crater does most other creatures' work.
const int Substitutes[] = {Blaster, Digger, Tunneller, Builder, 1, 6};

Step Select(int creature) {
    Step s;
    s.kind = StepKind::Select;
    s.creature = creature;
    return s;
}
Step WalkTo(int x) {
    Step s;
    s.kind = StepKind::Walk;
    s.untilX = std::clamp(x, 0, 319);
    return s;
}
Step Walk(int dir, int frames) {
    Step s;
    s.kind = StepKind::Walk;
    s.dir = dir;
    s.frames = frames;
    return s;
}
Step Act(int frames) {
    Step s;
    s.kind = StepKind::Act;
    s.frames = frames;
    return s;
}
Step Wait() {
    Step s;
    s.kind = StepKind::Wait;
    return s;
}
Step Home(int order = 0) {
    Step s;
    s.kind = StepKind::Home;
    s.creature = order;
    return s;
}
Step Keys(std::vector<SolutionKey> keys, bool fromLevelStart) {
    Step s;
    s.kind = StepKind::Keys;
    s.keys = std::move(keys);
    s.fromLevelStart = fromLevelStart;
    return s;
}

// How long a creature holds the action key when it stands in for another: the blaster's
// crater wants one press, the others the hold they replace.
int HoldFor(int creature, const Place& p) {
    return creature == Blaster ? 3 : std::max(3, p.releaseFrame - p.pressFrame);
}

// The solution with macro moves in place of the action at some of its places: the keys
// between run as before, each segment timed from the end of the hold before it; `dropped`
// keys are left out. Everyone still in play is sent home at the end.
Plan Rewrite(const SolutionPlay& play, const std::vector<size_t>& at,
             const std::function<std::vector<Step>(const Place&)>& insert, const std::set<size_t>& dropped) {
    const std::vector<SolutionKey>& keys = play.level.keys;
    std::map<size_t, size_t> cuts; // press key -> place
    std::set<size_t> skip = dropped;
    for (size_t i : at) {
        cuts[play.places[i].press] = i;
        skip.insert(play.places[i].press);
        skip.insert(play.places[i].release);
    }
    Plan plan;
    std::vector<SolutionKey> segment;
    int from = -1; // -1: the level's own frames
    for (size_t k = 0; k < keys.size(); ++k) {
        const auto cut = cuts.find(k);
        if (cut != cuts.end()) {
            plan.push_back(Keys(segment, from < 0));
            segment.clear();
            const Place& p = play.places[cut->second];
            for (Step& s : insert(p)) plan.push_back(s);
            if (p.creature) plan.push_back(Select(p.creature));
            from = p.releaseFrame;
        }
        if (skip.count(k)) continue;
        // What the solution struck during the replaced hold comes at once, the rest as timed
        // from the hold's end: the stand-in took its own time.
        segment.push_back({from < 0 ? keys[k].frame : std::max(0, keys[k].frame - from - 1), keys[k].scanCode});
    }
    plan.push_back(Keys(segment, from < 0));
    plan.push_back(Home());
    return plan;
}

// The solution's places of a creature that count for a need: where it acts in the need's columns.
std::vector<size_t> PlacesOf(const SolutionPlay& play, const LevelNeed& need) {
    std::vector<size_t> out;
    for (size_t i = 0; i < play.places.size(); ++i) {
        const Place& p = play.places[i];
        if (p.creature == need.creature && std::max(p.x, p.endX) >= need.fromX && std::min(p.x, p.endX) <= need.toX)
            out.push_back(i);
    }
    return out;
}

std::string Name(int creature) {
    static const char* names[] = {"-", "leader", "tunneller", "builder", "digger", "blaster", "switcher"};
    return names[creature];
}

// A creature's work is its actions in quick succession: a tunnel cut by taps, a shaft dug in
// several holds. Another creature does it as it would: walk on until it stops, act, again.
void Along(const SolutionPlay& play, const std::vector<size_t>& own, int needed, int other, std::vector<Attempt>& out) {
    constexpr int GapFrames = 100;
    for (size_t first = 0; first < own.size();) {
        size_t last = first;
        while (last + 1 < own.size() &&
               play.places[own[last + 1]].pressFrame - play.places[own[last]].pressFrame < GapFrames)
            ++last;
        const Place& a = play.places[own[first]];
        const Place& b = play.places[own[last]];
        const int dir = b.x != a.x ? (b.x > a.x ? 1 : -1) : a.facing;
        std::set<size_t> rest;
        for (size_t i = first + 1; i <= last; ++i)
            rest.insert({play.places[own[i]].press, play.places[own[i]].release});
        for (int times = 1; times <= 2 + std::abs(b.x - a.x) / 10 && times <= 8; ++times) {
            const auto work = [&, times, dir](const Place& p) {
                std::vector<Step> steps = {Select(other), WalkTo(p.x)};
                for (int i = 0; i < times; ++i) {
                    Step on = Walk(dir, 70 * 5);
                    on.untilX = dir > 0 ? std::max(a.x, b.x) : std::min(a.x, b.x);
                    if (i > 0) steps.push_back(on);
                    steps.insert(steps.end(), {Walk(dir, 1), Act(HoldFor(other, p)), Wait()});
                }
                return steps;
            };
            out.push_back({"substitution",
                           "the " + Name(other) + " acts " + std::to_string(times) + " times along the " +
                               Name(needed) + "'s work from frame " + std::to_string(a.pressFrame),
                           Rewrite(play, {own[first]}, work, rest)});
        }
        first = last + 1;
    }
}

// Without the needed actions, each other action of the solution moved along the floor: stairs
// begun further back may go over what the needed action cleared.
void Moved(const SolutionPlay& play, int needed, const std::set<size_t>& ownKeys, std::vector<Attempt>& out) {
    for (size_t i = 0; i < play.places.size(); ++i) {
        const Place& p = play.places[i];
        if (p.creature == needed || p.creature == 0 || ownKeys.count(p.press)) continue;
        for (const int dx : {-10, -20, -30, -40, 10, 20, 30, 40}) {
            const auto there = [dx](const Place& q) {
                return std::vector<Step>{Select(q.creature), WalkTo(q.x + dx), Walk(q.facing, 1),
                                         Act(q.releaseFrame - q.pressFrame)};
            };
            out.push_back({"substitution",
                           "without the " + Name(needed) + ", the " + Name(p.creature) + " acts " + std::to_string(dx) +
                               " px from its place at frame " + std::to_string(p.pressFrame),
                           Rewrite(play, {i}, there, ownKeys)});
        }
    }
}

std::set<size_t> KeysOf(const SolutionPlay& play, const std::vector<size_t>& places) {
    std::set<size_t> keys;
    for (size_t i : places) keys.insert({play.places[i].press, play.places[i].release});
    return keys;
}

std::vector<Step> Stand(int other, int dx, const Place& p) {
    return {Select(other), WalkTo(p.x + dx), Walk(p.facing, 1), Act(HoldFor(other, p))};
}

// The broad strokes for every need first, then the finer ones: most breaks are broad.
void Substitution(const SolutionPlay& play, std::vector<Attempt>& out) {
    for (const bool fine : {false, true})
        for (const LevelNeed& need : play.level.needs) {
            if (!need.creature) continue;
            const int needed = need.creature;
            const std::vector<size_t> own = PlacesOf(play, need);
            const std::set<size_t> ownKeys = KeysOf(play, own);
            if (!fine)
                out.push_back(
                    {"substitution", "without the " + Name(needed) + "'s actions", Rewrite(play, {}, {}, ownKeys)});
            else Moved(play, needed, ownKeys, out);
            for (const int other : Substitutes) {
                if (other == needed || !play.level.present[size_t(other)]) continue;
                if (!fine) Along(play, own, needed, other, out);
                for (const int dx : {0, -6, 6, -12, 12}) {
                    if ((dx == 0) == fine) continue;
                    const auto stand = [other, dx](const Place& p) { return Stand(other, dx, p); };
                    const std::string where = " (" + std::to_string(dx) + " px)";
                    out.push_back({"substitution",
                                   "the " + Name(other) + " acts at every place of the " + Name(needed) + where,
                                   Rewrite(play, own, stand, {})});
                }
                if (!fine) continue;
                for (const int dx : {0, -6, 6, -12, 12})
                    for (size_t i : own) {
                        const auto stand = [other, dx](const Place& p) { return Stand(other, dx, p); };
                        std::set<size_t> others = ownKeys;
                        others.erase(play.places[i].press);
                        others.erase(play.places[i].release);
                        const std::string at = " at frame " + std::to_string(play.places[i].pressFrame) + " (" +
                                               std::to_string(dx) + " px)";
                        out.push_back({"substitution", "the " + Name(other) + " for the " + Name(needed) + at,
                                       Rewrite(play, {i}, stand, {})});
                        out.push_back({"substitution",
                                       "the " + Name(other) + " for the " + Name(needed) + at + ", alone",
                                       Rewrite(play, {i}, stand, others)});
                    }
            }
        }
}

// Frames to start from: the level's start and before each action of the solution.
std::vector<int> Starts(const SolutionPlay& play) {
    std::vector<int> starts = {0};
    for (const Place& p : play.places) starts.push_back(p.pressFrame);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    if (starts.size() <= MostStarts) return starts;
    std::vector<int> some;
    for (size_t i = 0; i < MostStarts; ++i) some.push_back(starts[i * starts.size() / MostStarts]);
    return some;
}

Plan Prefix(const SolutionPlay& play, int frame) {
    std::vector<SolutionKey> keys;
    for (const SolutionKey& k : play.level.keys)
        if (k.frame < frame) keys.push_back(k);
    return {Keys(keys, true)};
}

std::string From(int frame) { return frame ? " from frame " + std::to_string(frame) : " from the start"; }

// The builder lays a few pieces where it stands (or none), walks up and off their end, and
// acts in every fall after: chained, that crosses gaps and comes down from any height.
void MidAirStairs(const SolutionPlay& play, std::vector<Attempt>& out) {
    constexpr int PieceFrames = 170; // one piece of stairs, about, with the key held
    if (!play.level.present[Builder]) return;
    for (const int pieces : {0, 1, 2, 4, 8})
        for (const int start : Starts(play))
            for (const int dir : {1, -1})
                for (const int frames : {2, 5, 8, 12}) {
                    Plan plan = Prefix(play, start);
                    Step walk = Walk(dir, 70 * 30);
                    walk.stairsAfterFrames = frames;
                    walk.untilX = play.exitX; // no further than over the exit: from there it walks home
                    walk.dir = dir;
                    plan.push_back(Select(Builder));
                    if (pieces) plan.insert(plan.end(), {Walk(dir, 1), Act(pieces * PieceFrames), Wait()});
                    Step round = Home();
                    round.roundabout = true;
                    plan.insert(plan.end(), {walk, Home()});
                    out.push_back({"mid-air stairs",
                                   "the builder lays " + std::to_string(pieces) + " pieces, walks " +
                                       std::string(dir > 0 ? "right" : "left") + ", acting " + std::to_string(frames) +
                                       " frames into each fall" + From(start),
                                   plan});
                    plan.back() = round;
                    out.push_back({"mid-air stairs", out.back().what + ", everyone home the long way round", plan});
                }
}

// Columns where a brick wall stands on the ground: its feet on either side.
std::vector<int> WallFeet(const LevelSource& level) {
    std::vector<int> feet;
    bool inside = false;
    for (int x = 0; x < 320; ++x) {
        bool wall = false;
        for (int y = 13; y < 200 && !wall; ++y) wall = level.terrain.At(x, y) == TerrainWall;
        if (wall != inside) feet.push_back(wall ? x - 1 : x);
        inside = wall;
    }
    return feet;
}

void UnderWalls(const SolutionPlay& play, std::vector<Attempt>& out) {
    const std::vector<int> feet = WallFeet(play.level);
    const std::pair<int, std::vector<int>> tools[] = {{Digger, {12, 30, 60}}, {Blaster, {3}}, {Tunneller, {30, 90}}};
    for (const int start : Starts(play))
        for (size_t i = 0; i < feet.size(); ++i)
            for (const auto& [creature, holds] : tools) {
                if (!play.level.present[size_t(creature)]) continue;
                const int side = i % 2 == 0 ? -1 : 1; // left of a wall, or right of it
                for (const int dx : {0, 3, 6})
                    for (const int hold : holds) {
                        Plan plan = Prefix(play, start);
                        plan.insert(plan.end(), {Select(creature), WalkTo(feet[i] + side * dx), Walk(-side, 1),
                                                 Act(hold), Wait(), Home()});
                        out.push_back({"under walls",
                                       "the " + Name(creature) + " acts " + std::to_string(hold) + " frames " +
                                           std::to_string(dx) + " px from the wall's foot at " +
                                           std::to_string(feet[i]) + From(start),
                                       plan});
                    }
            }
}

// The solution with each long hold of the action key played as taps, walking on between
// them, until the creature stands where the hold left it.
void Taps(const SolutionPlay& play, std::vector<Attempt>& out) {
    constexpr int MostTaps = 40;
    for (size_t i = 0; i < play.places.size(); ++i) {
        const Place& p = play.places[i];
        if (p.releaseFrame - p.pressFrame < 40 || p.endX == p.x) continue;
        const int dir = p.endX > p.x ? 1 : -1;
        for (const int walk : {4, 8, 14, 24}) {
            const auto taps = [walk, dir](const Place& q) {
                std::vector<Step> steps;
                for (int n = 0; n < MostTaps; ++n)
                    for (Step s : {Act(3), Wait(), Walk(dir, walk)}) {
                        s.pastX = q.endX;
                        s.pastDir = dir;
                        steps.push_back(s);
                    }
                return steps;
            };
            out.push_back({"taps for holds",
                           "the " + Name(p.creature) + "'s hold at frame " + std::to_string(p.pressFrame) +
                               " as taps, walking " + std::to_string(walk) + " frames between",
                           Rewrite(play, {i}, taps, {})});
        }
    }
}

void Orders(const SolutionPlay& play, std::vector<Attempt>& out) {
    std::vector<std::string> orders;
    std::string order = "123456";
    for (int r = 0; r < 6; ++r) {
        orders.push_back(order);
        orders.push_back(std::string(order.rbegin(), order.rend()));
        std::rotate(order.begin(), order.begin() + 1, order.end());
    }
    for (const int start : Starts(play))
        for (const std::string& o : orders) {
            Plan plan = Prefix(play, start);
            plan.push_back(Home(std::stoi(o)));
            out.push_back({"orders", "home in the order " + o + From(start), plan});
        }
}

} // namespace

const Frame& SolutionPlay::At(int frame) const {
    const auto found =
        std::lower_bound(trace.begin(), trace.end(), frame, [](const Frame& f, int n) { return f.frame < n; });
    return found == trace.end() ? trace.back() : *found;
}

SolutionPlay WatchSolution(Player& player) {
    SolutionPlay play;
    play.level = player.Level();
    play.exitX = player.exitX;
    const PlayResult result = player.Play({Keys(play.level.keys, true)}, true);
    if (!result.passed) throw std::runtime_error("the solution does not pass");
    play.trace = result.trace;
    play.needsMet = result.needsMet;
    play.endFrame = result.endFrame;
    const std::vector<SolutionKey>& keys = play.level.keys;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].scanCode != Ctrl) continue;
        size_t r = i + 1;
        while (r < keys.size() && keys[r].scanCode != (Ctrl | Break)) ++r;
        if (r == keys.size()) break;
        Place p{i, r, keys[i].frame, keys[r].frame};
        const Frame& at = play.At(p.pressFrame);
        p.creature = at.selected;
        const Seen& c = at.creature[size_t(std::clamp(p.creature, 0, 6))];
        p.x = c.x;
        p.y = c.y;
        p.facing = c.facing;
        p.endX = play.At(p.releaseFrame).creature[size_t(std::clamp(p.creature, 0, 6))].x;
        play.places.push_back(p);
    }
    return play;
}

std::vector<Attempt> TargetedAttempts(const SolutionPlay& play) {
    std::vector<Attempt> out;
    Substitution(play, out);
    MidAirStairs(play, out);
    UnderWalls(play, out);
    Taps(play, out);
    Orders(play, out);
    return out;
}

// Two macro moves from each start: a creature walks one way until it falls or stops, then
// acts or not; then everyone goes home.
std::vector<Attempt> GeneralAttempts(const SolutionPlay& play, size_t most) {
    struct Macro {
        std::vector<Step> steps;
        std::string what;
    };
    std::vector<Macro> macros;
    for (int c = 1; c <= 6; ++c) {
        if (!play.level.present[size_t(c)]) continue;
        for (const int dir : {1, -1}) {
            Step walk = Walk(dir, 70 * 20);
            walk.untilFall = true;
            const std::string base = Name(c) + (dir > 0 ? " right" : " left");
            macros.push_back({{Select(c), walk}, base});
            macros.push_back({{Select(c), walk, Act(3), Wait()}, base + ", tap"});
            macros.push_back({{Select(c), walk, Act(60), Wait()}, base + ", hold"});
        }
    }
    std::vector<Attempt> out;
    const std::vector<int> starts = Starts(play);
    for (const int start : starts)
        for (const Macro& a : macros) {
            Plan plan = Prefix(play, start);
            plan.insert(plan.end(), a.steps.begin(), a.steps.end());
            plan.push_back(Home());
            out.push_back({"general", a.what + From(start), plan});
        }
    for (const int start : starts)
        for (const Macro& a : macros)
            for (const Macro& b : macros) {
                if (out.size() >= most) return out;
                Plan plan = Prefix(play, start);
                plan.insert(plan.end(), a.steps.begin(), a.steps.end());
                plan.insert(plan.end(), b.steps.begin(), b.steps.end());
                plan.push_back(Home());
                out.push_back({"general", a.what + "; " + b.what + From(start), plan});
            }
    return out;
}
