// SAVEFILE.DAT of any contents through the main menu's load: either it is refused and the
// game is as it was (a one-byte file gives its difficulty), or it gives a level of the game
// and the difficulty as written.
#include "FuzzRig.h"
#include "game/GameState.h"
#include "screens/Screens.h"

namespace {

constexpr uint8_t LastLevel = 25;
Bytes Input;
bool Loaded = false;

void Load() {
    Game.LastLevel = LastLevel;
    Loaded = LoadSavedGame();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FreshMachine();
    Input.assign(data, data + size);
    WriteRigFile(RigSettings().saveDir / "SAVEFILE.DAT", Input);
    const GameStateData before = Game;
    Loaded = false;
    RunGuarded(Load);
    if (Loaded) {
        // CurrentLevel is one short: the level build advances it before the level is played.
        Require(Game.CurrentLevel < LastLevel, "a loaded level is 1..25");
        Require(Game.Difficulty == Input[0], "a loaded difficulty is the file's first byte");
        Require(Game.GameStarting == 1, "a loaded game starts");
        return 0;
    }
    GameStateData expected = before;
    expected.LastLevel = LastLevel;
    if (Input.size() == 1) expected.Difficulty = Input[0];
    Require(Game == expected, "a refused saved game changes nothing");
    return 0;
}
