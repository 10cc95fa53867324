// Settings.Set: two bytes, SoundOn then MusicOn.
#include "frame/Frame.h"
#include "game/GameState.h"
#include "platform/Events.h"
#include "platform/Files.h"

void ReadSettings() {
    // Both switches are set before the file is touched because a read replaces only what the file
    // supplies: a one-byte file holding 0 gives SoundOn 0 and leaves MusicOn at 1.
    Game.SoundOn = 1;
    Game.MusicOn = 1;
    SetIoChecking(false);
    FileVar f;
    Assign(f, "Settings.Set");
    Reset(f, 1);
    uint16_t read = 0;
    BlockRead(f, &Game.SoundOn, 1, &read);
    BlockRead(f, &Game.MusicOn, 1, &read);
    Close(f);
    IOResult(); // a missing or short file leaves the defaults and no pending error
    SetIoChecking(true);
    Frame.settingsRead = true;
}

void WriteSettings() {
    SetIoChecking(false);
    FileVar f;
    Assign(f, "Settings.Set");
    Rewrite(f, 1);
    const uint8_t bytes[2] = {static_cast<uint8_t>(Game.SoundOn ? 1 : 0), static_cast<uint8_t>(Game.MusicOn ? 1 : 0)};
    BlockWrite(f, bytes, 2);
    Close(f);
    const bool ok = IOResult() == 0;
    SetIoChecking(true);
    LogEvent("settings-written", {{"sound", int{bytes[0]}}, {"music", int{bytes[1]}}, {"ok", ok}});
}
