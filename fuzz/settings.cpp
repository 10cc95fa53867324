// Settings.Set of any contents: the bytes read are the switches, the others keep their
// defaults, and what is written back is exactly two bytes of 0 or 1.
#include "FuzzRig.h"
#include "frame/Frame.h"
#include "game/GameState.h"
#include "launcher/Launch.h"

namespace {

Bytes Input;

void ReadAndWrite() {
    ReadSettings();
    Require(Game.SoundOn == (Input.size() > 0 ? Input[0] : 1), "SoundOn is byte 0 or 1 when absent");
    Require(Game.MusicOn == (Input.size() > 1 ? Input[1] : 1), "MusicOn is byte 1 or 1 when absent");
    WriteSettings();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FreshMachine();
    Input.assign(data, data + size);
    const auto path = RigSettings().saveDir / "Settings.Set";
    WriteRigFile(path, Input);
    RunGuarded(ReadAndWrite);
    const Bytes expected = {static_cast<uint8_t>(Game.SoundOn ? 1 : 0), static_cast<uint8_t>(Game.MusicOn ? 1 : 0)};
    Require(ReadRigFile(path) == expected, "Settings.Set is written as two bytes of 0 or 1");
    return 0;
}
