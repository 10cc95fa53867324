// The intro's animation file of any contents, played in graphics mode with any skip, stop
// and pause for some machine time; the frame buffer goes back to the heap.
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
    Play.resize(5);
    FreshMachine();
    WriteRigFile(RigSettings().dataDir / "achtbaan.gfx", parts[1]);
    Machine.stopAtNs = 2 * NsPerSecond; // a looping play ends here
    RunGuarded(Show);
    return 0;
}
