// SAVEFILE.DAT: two bytes, Difficulty then CurrentLevel. Failures are quiet.
#include "game/GameState.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "screens/Screens.h"

namespace {

constexpr const char* SaveFileName = "SAVEFILE.DAT";

} // namespace

bool SaveGame() {
    if (Game.CurrentLevel == 0) Game.CurrentLevel = 1;
    SetIoChecking(false);
    FileVar f;
    Assign(f, SaveFileName);
    Rewrite(f, 1);
    const uint8_t bytes[2] = {Game.Difficulty, Game.CurrentLevel};
    BlockWrite(f, bytes, 2);
    Close(f);
    const bool ok = IOResult() == 0;
    SetIoChecking(true);
    LogEvent("save", {{"difficulty", int{bytes[0]}}, {"level", int{bytes[1]}}, {"ok", ok}});
    return ok;
}

// A hand-edited file may name a level that does not exist: such a file is refused as one
// that cannot be read, and nothing of it is taken. Any difficulty is taken as written (the
// level build gives one above 2 its own clock and no badge); a file of one byte keeps its
// byte, as a field read before a failure does.
bool LoadSavedGame() {
    SetIoChecking(false);
    FileVar f;
    Assign(f, SaveFileName);
    Reset(f, 1);
    uint8_t bytes[2] = {0, 0};
    uint16_t read = 0;
    BlockRead(f, bytes, 2, &read);
    Close(f);
    const bool readWhole = IOResult() == 0 && read == 2;
    SetIoChecking(true);
    const bool levelKnown = bytes[1] >= 1 && bytes[1] <= Game.LastLevel;
    const bool ok = readWhole && levelKnown;
    if (ok || read == 1) Game.Difficulty = bytes[0];
    if (ok) {
        Game.GameStarting = 1;
        Game.CurrentLevel = static_cast<uint8_t>(bytes[1] - 1); // the level build advances it again
    }
    LogEvent("load", {{"difficulty", int{bytes[0]}}, {"level", int{bytes[1]}}, {"ok", ok}});
    return ok;
}
