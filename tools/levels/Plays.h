// Plays a level inside this process with a host that watches the game every frame and
// strikes keys as a plan of macro moves says: "select the digger", "walk left until column
// 140 or a fall", "hold the action for 40 frames". Each play starts from power-on (the
// machine cannot be snapshotted yet); what it struck is kept, so a pass is written as a
// replay and confirmed by `pibbets --verify`.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/Launch.h"
#include "tools/content/Level.h"

// One creature as the game has it in a frame: its feet's column and row.
struct Seen {
    bool present = false, acting = false, dying = false, gone = false;
    int x = 0, y = 0;
    int facing = 1; // +1 right, -1 left
};

struct Frame {
    int frame = 0;                  // of the level
    std::array<Seen, 7> creature{}; // 1..6
    int selected = 0, saved = 0, atStart = 0, left = 0, timeLeft = 0;
    bool red = false, blue = false;
};

enum class StepKind { Keys, Select, Walk, Act, Wait, Home };

struct Step {
    StepKind kind = StepKind::Keys;
    std::vector<SolutionKey> keys; // Keys: at frames counted from the step's start
    bool fromLevelStart = false;   // Keys: at the level's own frames instead
    int creature = 0;              // Select; Home: the order, as digits ("1624" ...), or 0 for each in turn
    int dir = 0;                   // Walk: +1 right, -1 left, 0 toward untilX or else the exit
    int untilX = -1;               // Walk: stop once the feet reach this column
    bool untilFall = false;        // Walk: stop when it walks off a ledge
    int stairsAfterFrames = -1;    // Walk: act each time it has fallen this many frames (mid-air stairs)
    int tapEvery = 0;              // Walk: tap the action key every so many frames on the way
    int frames = 0;                // Walk, Wait: at most; Act: how long the action key is held
    int pastX = -1, pastDir = 0;   // skipped once the selected creature is past this column that way
    bool roundabout = false;       // Home: each first walks away from the exit until it stops
    bool awayFromExit = false;     // Walk: the other way
};

using Plan = std::vector<Step>;

struct PlayResult {
    bool passed = false, lost = false;
    int endFrame = -1;               // the frame the last creature was saved
    int framesLeft = 0;              // on the clock then
    std::vector<bool> needsMet;      // by the level's needs
    std::vector<SolutionKey> struck; // every key, at level frames
    std::vector<Frame> trace;        // every frame, when asked for
};

class Player {
  public:
    // `data` is the game's data folder; the level's terrain is written into a scratch copy of it
    // under `work`, so that the level played is the source given.
    Player(const LevelSource& level, const std::filesystem::path& data, const std::filesystem::path& work);
    PlayResult Play(const Plan& plan, bool keepTrace = false);
    // The keys at the level's own frames, the machine's clock at power-on at `timeOfDayMs`
    // (milliseconds after midnight) when given.
    PlayResult PlayKeys(const std::vector<SolutionKey>& keys, int64_t timeOfDayMs = -1);
    const LevelSource& Level() const { return level; }
    // The scratch data folder with this level's terrain: replays of its plays are played there.
    const std::filesystem::path& DataDir() const { return dataDir; }
    int exitX = 160; // the middle of the exits' columns
    long plays = 0;

  private:
    LevelSource level;
    std::filesystem::path dataDir, work;
    RunPlan start;
    PlayResult Run(RunPlan& run, const Plan& plan, bool keepTrace);
};

// The replay of a play's keys: its proof.
std::string PlayReplay(const LevelSource& level, const std::vector<SolutionKey>& keys, int endFrame);
