// The intro's animation file of any contents, played in graphics mode with any skip, stop
// and pause for half a machine second; the frame buffer goes back to the heap. The player
// waits between frames by reading the timer, which costs far more than a frame: most inputs
// have the file's speed cut to at most 3/70 s a frame, so that they show many frames.
#include "FuzzRig.h"
#include "anim/AnimationPlayer.h"
#include "platform/Bios.h"
#include "platform/Heap.h"

namespace {

Bytes Play;

int16_t WordAt(const Bytes& b, size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }

void Show() {
    BiosSetVideoMode(0x13);
    const uint32_t freeBefore = MemAvail();
    PlayAnimation("achtbaan.gfx", static_cast<int16_t>(Play[0] % 8), static_cast<int16_t>(Play[1] % 40),
                  static_cast<int16_t>(Play[2] % 40), static_cast<uint16_t>(WordAt(Play, 3) % 200));
    Require(MemAvail() == freeBefore, "the player gives its frame buffer back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<Bytes> parts = SplitParts(data, size, 2);
    Play = parts[0];
    Play.resize(6);
    Bytes file = parts[1];
    constexpr size_t SpeedAt = 16;
    if (Play[5] % 8 != 0 && file.size() >= SpeedAt + 2) {
        file[SpeedAt] %= 4;
        file[SpeedAt + 1] = 0;
    }
    FreshMachine();
    WriteRigFile(RigSettings().dataDir / "achtbaan.gfx", file);
    Machine.stopAtNs = NsPerSecond / 2; // a looping play ends here
    RunGuarded(Show);
    return 0;
}
