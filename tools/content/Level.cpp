/*
 * Turns a level's text source into a terrain map, sorted keys and the conditions declared for its
 * solution. ReadLevel goes line by line: shapes are painted into the map at once, so later ones
 * cover earlier ones, while starts are kept back until the whole ground is there. After the word
 * solution, every further line describes keys or conditions instead. SolutionReplay and
 * WithoutKeyCreature work on the finished level and count on its keys being in frame order.
 */
#include "tools/content/Level.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "tools/content/Draw.h"
#include "tools/content/Source.h"

namespace {

const std::map<std::string, uint8_t> Kinds = {
    {"air", TerrainAir},
    {"exit", TerrainExit},
    {"bridge-air", TerrainBridgeAir},
    {"lift", TerrainLift},
    {"turf", TerrainTurf},
    {"stone", TerrainStone},
    {"planks", TerrainPlanks},
    {"wall-switch", TerrainWallSwitch},
    {"earth", TerrainEarth},
    {"rock", TerrainRock},
    {"water", TerrainWater},
    {"bridge-switch", TerrainBridgeSwitch},
    {"wall", TerrainWall},
    {"lava", TerrainLava},
    {"soft-air", TerrainSoftAir},
};

// The order is part of the data: position p gives the marker colour 15 + p and the creature number
// p + 1, so switcher is marker 20 and creature 6.
const std::vector<std::string> CreatureNames = {"leader", "tunneller", "builder", "digger", "blaster", "switcher"};

const std::map<std::string, uint8_t> Keys = {
    {"left", 0x4B}, {"right", 0x4D}, {"up", 0x48}, {"ctrl", 0x1D}, {"space", 0x39}, {"shift", 0x2A},
};

// A replay started straight at a level sees it faded in at this machine time.
constexpr double LevelFadedInUs = 916335;
constexpr double FrameUs = 1e6 / 70;
constexpr int TapFrames = 3;

// What a start falls through: air, exit, bridge-air and soft-air. Lift is 3 and already holds it.
bool FallOpen(uint8_t c) { return c <= TerrainBridgeAir || c == TerrainSoftAir; }

uint8_t KindOf(const SourceLine& line, size_t word) {
    const auto kind = Kinds.find(line.Word(word));
    // Fail must not return here, as kind is dereferenced next.
    if (kind == Kinds.end()) line.Fail("no kind of ground called '" + line.Word(word) + "'");
    return kind->second;
}

void Fill(Image& map, int x, int y, int w, int h, uint8_t c) {
    for (int py = std::max(y, 0); py < std::min(y + h, 200); ++py)
        for (int px = std::max(x, 0); px < std::min(x + w, 320); ++px) map.Put(px, py, c);
}

// A slope over w columns: "up" climbs to the right, "down" falls to the right.
void Ramp(const SourceLine& line, Image& map) {
    const uint8_t c = KindOf(line, 1);
    const int x = line.Int(2), y = line.Int(3), w = line.Int(4), h = line.Int(5);
    const bool up = line.Word(6) == "up";
    if (!up && line.Word(6) != "down") line.Fail("a ramp goes up or down");
    for (int i = 0; i < w; ++i) {
        // Rounding up gives every column at least one row when h is positive: w 4 and h 2 yield 1,
        // 1, 2, 2 going up and 2, 2, 1, 1 going down.
        const int rise = int(std::ceil(double(h) * (up ? i + 1 : w - i) / w));
        Fill(map, x + i, y + h - rise, 1, rise, c);
    }
}

// The limit r * r + r is the integer form of a radius of r + 0.5, which fills out the rim: with r
// 2 the point (2, 1) has 5 <= 6 and is in, while (2, 2) has 8 and is out.
void Disc(const SourceLine& line, Image& map) {
    const uint8_t c = KindOf(line, 1);
    const int cx = line.Int(2), cy = line.Int(3), r = line.Int(4);
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r + r && y >= 0 && y < 200) map.Put(x, y, c);
}

// Rolling ground from x over w columns, its surface around row y by up to amp rows, never
// rising more than two rows a column, so that a creature can walk all of it.
void Hills(const SourceLine& line, Image& map) {
    const uint8_t c = KindOf(line, 1);
    const int x = line.Int(2), y = line.Int(3), w = line.Int(4), amp = line.Int(5), seed = line.Int(6);
    int top = -1;
    for (int i = 0; i < w; ++i) {
        const int wanted = y + int(std::lround((Fractal(seed, (x + i) / 48.0, 0.5, 3) - 0.5) * 2 * amp));
        // The first column takes the wanted row as it is. After that a top of 120 and a wanted 110
        // give 118, and the surface catches up over the following columns.
        top = top < 0 ? wanted : std::clamp(wanted, top - 2, top + 2);
        Fill(map, x + i, top, 1, 200 - top, c);
    }
}

struct Start {
    const SourceLine* line;
    int kind, x, y;
};

// Drops each marker onto the ground below the given point: the creature's bottom centre.
void PlaceStarts(const std::vector<Start>& starts, Image& map) {
    for (const Start& s : starts) {
        // The given row must itself be open; from there the fall ends on the last open row, at
        // most 198. Markers are not open, so a later start from above in the same column comes to
        // rest on top of the first.
        int y = s.y;
        if (!map.Inside(s.x, y) || !FallOpen(map.At(s.x, y))) s.line->Fail("the start is inside the ground");
        while (y < 198 && FallOpen(map.At(s.x, y + 1))) ++y;
        map.Put(s.x, y, uint8_t(TerrainFirstMarker + s.kind));
    }
}

struct Repeat {
    int count = 0, every = 0;
    size_t firstKey = 0;
    bool open = false;
};

LevelNeed Need(const SourceLine& line) {
    LevelNeed need;
    for (size_t i = 1; i < line.words.size(); ++i) need.text += (i > 1 ? " " : "") + line.words[i];
    if (line.Word(1) == "plate") {
        const std::string& colour = line.Word(2);
        if (colour != "red" && colour != "blue") line.Fail("a plate is red or blue");
        need.plate = colour == "red" ? TerrainWallSwitch : TerrainBridgeSwitch;
        if (line.words.size() != 3) line.Fail("needs plate red|blue");
        return need;
    }
    need.creature = CreatureNumber(line.Word(1));
    if (need.creature == 0) line.Fail("no creature called '" + line.Word(1) + "'");
    if (line.Word(2) != "acts") line.Fail("needs CREATURE acts [X0 X1 [Y0 Y1]], or needs plate red|blue");
    // The count includes the word needs itself: 3 means anywhere, 5 adds columns and 7 adds rows
    // as well. What is left out keeps the defaults of LevelNeed, which cover the whole map.
    const size_t n = line.words.size();
    if (n != 3 && n != 5 && n != 7) line.Fail("needs CREATURE acts [X0 X1 [Y0 Y1]]");
    if (n >= 5) {
        need.fromX = line.Int(3);
        need.toX = line.Int(4);
    }
    if (n == 7) {
        need.fromY = line.Int(5);
        need.toY = line.Int(6);
    }
    if (need.fromX > need.toX || need.fromY > need.toY) line.Fail("a range goes from its least to its most");
    return need;
}

// "FRAME press|release|tap KEY", "repeat COUNT EVERY" ... "done" around lines played again
// every EVERY frames, and "end FRAME".
void SolutionLine(const SourceLine& line, LevelSource& level, Repeat& repeat) {
    const std::string& op = line.Word(0);
    if (op == "end") {
        level.endFrame = line.Int(1);
    } else if (op == "key") {
        level.keyCreature = CreatureNumber(line.Word(1));
        if (level.keyCreature == 0) line.Fail("no creature called '" + line.Word(1) + "'");
    } else if (op == "needs") {
        level.needs.push_back(Need(line));
    } else if (op == "repeat") {
        if (repeat.open) line.Fail("a repeat inside a repeat");
        repeat = {line.Int(1), line.Int(2), level.keys.size(), true};
    } else if (op == "done") {
        if (!repeat.open) line.Fail("done without repeat");
        // A copy, because push_back below may move the vector. The first pass is already in the
        // list, so i starts at 1: repeat 3 10 around a tap at 100 gives presses at 100, 110 and
        // 120.
        const std::vector<SolutionKey> once(level.keys.begin() + long(repeat.firstKey), level.keys.end());
        for (int i = 1; i < repeat.count; ++i)
            for (SolutionKey k : once) level.keys.push_back({k.frame + i * repeat.every, k.scanCode});
        repeat.open = false;
    } else {
        const int frame = line.Int(0);
        const auto key = Keys.find(line.Word(2));
        if (key == Keys.end()) line.Fail("no key called '" + line.Word(2) + "'");
        const std::string& what = line.Word(1);
        if (what != "press" && what != "release" && what != "tap") line.Fail("a key is pressed, released or tapped");
        if (what == "press" || what == "tap") level.keys.push_back({frame, key->second});
        if (what == "release" || what == "tap")
            level.keys.push_back({frame + (what == "tap" ? TapFrames : 0), uint8_t(key->second | 0x80)});
    }
}

} // namespace

LevelSource ReadLevel(const std::filesystem::path& path) {
    LevelSource level;
    std::vector<Start> starts;
    bool solution = false;
    Repeat repeat;
    // Must outlive starts, whose entries point into it for their error messages.
    const std::vector<SourceLine> lines = ReadSource(path);
    for (const SourceLine& line : lines) {
        if (line.words.empty()) continue;
        const std::string& op = line.words[0];
        if (solution) SolutionLine(line, level, repeat);
        else if (op == "solution") solution = true;
        else if (op == "level") level.number = line.Int(1);
        else if (op == "title") level.title = line.Word(1);
        else if (op == "seconds") level.seconds = line.Int(1);
        else if (op == "ramp") Ramp(line, level.terrain);
        else if (op == "disc") Disc(line, level.terrain);
        else if (op == "hills") Hills(line, level.terrain);
        else if (op == "start") {
            const auto name = std::find(CreatureNames.begin(), CreatureNames.end(), line.Word(1));
            if (name == CreatureNames.end()) line.Fail("no creature called '" + line.Word(1) + "'");
            starts.push_back({&line, int(name - CreatureNames.begin()), line.Int(2), line.Int(3)});
            level.present[size_t(name - CreatureNames.begin()) + 1] = true;
        } else {
            // Any other word is taken as a kind of ground with a box, such as earth 0 150 320 50
            // for the bottom fifty rows.
            Fill(level.terrain, line.Int(1), line.Int(2), line.Int(3), line.Int(4), KindOf(line, 0));
        }
    }
    if (level.number < 1 || level.number > 25) throw ContentError(path.string() + ": no level number 1..25");
    // The seconds end up as a colour in the terrain map, where 15..20 are the values of the start
    // markers.
    if (level.seconds < 1 || level.seconds > 234 || (level.seconds >= 15 && level.seconds <= 20))
        throw ContentError(path.string() + ": seconds must be 1..234 and not 15..20");
    // A tap's release or a repeated key can lie later than keys listed after it. The sort is
    // stable so that keys of one frame keep their order in the list.
    std::stable_sort(level.keys.begin(), level.keys.end(),
                     [](const SolutionKey& a, const SolutionKey& b) { return a.frame < b.frame; });
    if (level.keyCreature && !level.present[size_t(level.keyCreature)])
        throw ContentError(path.string() + ": the key creature has no start");
    for (const LevelNeed& need : level.needs)
        if (need.creature && !level.present[size_t(need.creature)])
            throw ContentError(path.string() + ": needs " + need.text + ": that creature has no start");
    if (!level.keys.empty()) level.endFrame = std::max(level.endFrame, level.keys.back().frame);
    // These rows lie under the status bar. Clearing comes after all shapes and before the starts,
    // and the seconds go in last because this fill would wipe pixel (0, 0).
    Fill(level.terrain, 0, 0, 320, 13, TerrainAir);
    PlaceStarts(starts, level.terrain);
    level.terrain.Put(0, 0, uint8_t(level.seconds));
    return level;
}

// Frame 0 gives 923478 and frame 70, one second on, gives 1923478.
int64_t LevelFrameUs(int frame) { return std::llround(LevelFadedInUs + (frame + 0.5) * FrameUs); }

int CreatureNumber(const std::string& name) {
    const auto found = std::find(CreatureNames.begin(), CreatureNames.end(), name);
    return found == CreatureNames.end() ? 0 : int(found - CreatureNames.begin()) + 1;
}

std::string SolutionReplay(const LevelSource& level, int difficulty, const std::string& timeOfDay) {
    std::string text =
        "pibbets-replay 1\ntime-of-day " + timeOfDay + "\nsound-card 220,5,1\nparams\nfile Settings.Set 0000\n";
    text += "level " + std::to_string(level.number) + " " + std::to_string(difficulty) + "\n";
    char line[48];
    for (const SolutionKey& k : level.keys) {
        std::snprintf(line, sizeof line, "k %lld %02x\n", static_cast<long long>(LevelFrameUs(k.frame)), k.scanCode);
        text += line;
    }
    return text + "end " + std::to_string(LevelFrameUs(level.endFrame)) + "\n";
}

std::vector<SolutionKey> WithoutKeyCreature(const LevelSource& level) {
    constexpr uint8_t Break = 0x80;
    const uint8_t ctrl = Keys.at("ctrl"), space = Keys.at("space"), shift = Keys.at("shift");
    std::set<uint8_t> masked = {ctrl};
    if (level.keyCreature == 6) masked = {ctrl, Keys.at("left"), Keys.at("right"), Keys.at("up")};
    // With no start at all the skipping loop below would never end.
    if (std::none_of(level.present.begin(), level.present.end(), [](bool p) { return p; })) return level.keys;
    // wanted is what the solution holds down, sent what has been passed on. Both are compared
    // after every key, so choosing the key creature releases a held ctrl in that frame, and moving
    // on presses it again if it is still held.
    std::map<uint8_t, bool> wanted, sent;
    bool shiftDown = false, spaceDown = false;
    int selected = 1;
    std::vector<SolutionKey> out;
    for (const SolutionKey& k : level.keys) {
        const uint8_t code = k.scanCode & 0x7F;
        const bool down = !(k.scanCode & Break);
        if (code == shift) shiftDown = down;
        // Only a fresh press moves the selection, not a repeat while the key is held. Forward
        // wraps from 6 to 1; with shift the added 4 makes it one step back, 1 to 6 and 3 to 2.
        if (code == space) {
            // Creatures without a start are skipped, as the game skips them a frame later.
            if (down && !spaceDown) do
                    selected = (selected + (shiftDown ? 4 : 0)) % 6 + 1;
                while (!level.present[size_t(selected)]);
            spaceDown = down;
        }
        wanted[code] = down;
        for (auto& [c, want] : wanted) {
            const bool send = want && !(selected == level.keyCreature && masked.count(c));
            if (send != sent[c]) out.push_back({k.frame, uint8_t(send ? c : c | Break)});
            sent[c] = send;
        }
    }
    return out;
}

std::string LevelBackground(int number) {
    // Level 17 lies between the two ranges and shares the first picture with 1..6, 24 and 25.
    if (number >= 7 && number <= 16) return "BGround2.gfx";
    if (number >= 18 && number <= 23) return "BGround3.gfx";
    return "BGround1.gfx";
}

std::map<int, std::string> ReadDutchTitles(const std::filesystem::path& path) {
    std::map<int, std::string> titles;
    for (const SourceLine& line : ReadSource(path)) {
        if (line.words.empty()) continue;
        if (line.words.size() != 2) line.Fail("a line holds a level number and its title in quotes");
        if (!titles.emplace(line.Int(0), line.Word(1)).second) line.Fail("level " + line.Word(0) + " twice");
    }
    return titles;
}

// Looks in the same table as the level sources; -1 cannot clash because terrain colours are
// unsigned bytes.
int TerrainKindNamed(const std::string& name) {
    const auto kind = Kinds.find(name);
    return kind == Kinds.end() ? -1 : kind->second;
}
