// A music module started as the game starts one and played by the music timer for a few
// thousand ticks of machine time through the sequencer, the FM driver and the chip; the
// heap gets the module back when it stops.
#include "FuzzRig.h"
#include "music/Music.h"
#include "platform/Heap.h"

namespace {

// 6000 ticks at the fast rate, about 2200 at the standard one.
constexpr int64_t PlayNs = 120 * NsPerSecond;

void Play() {
    InitMusic();
    const uint32_t freeBefore = MemAvail();
    if (PlayMusicFile("Music1.mus", 0, 0) == MusicStatus::Playing) {
        while (MachineTimeNs() < PlayNs) WaitForInterrupt();
    }
    StopMusic();
    Require(MemAvail() == freeBefore, "a stopped module gives back all its memory");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FreshMachine();
    WriteRigFile(RigSettings().dataDir / "Music1.mus", Bytes(data, data + size));
    Machine.stopAtNs = 2 * PlayNs; // a wait that never ends is cut off, not hung on
    RunGuarded(Play);
    return 0;
}
