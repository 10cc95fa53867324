// A music module started as the game starts one and played by the music timer through the
// sequencer, the FM driver and the chip, until the song comes back to a line it has played
// (from there on it plays what it played) or for at most 1500 ticks; the heap gets the
// module back when it stops. Every machine second costs the same dozens of register writes
// a tick, so the play is kept to what reaches new lines.
#include <bitset>

#include "FuzzRig.h"
#include "music/Music.h"
#include "platform/Heap.h"

namespace {

// 1500 ticks at the fast rate (four patterns at speed 6), about 550 at the standard one.
constexpr int64_t PlayNs = 30 * NsPerSecond;

// Order position and line: where the song is.
unsigned SongPlace() { return Sequencer.OrderPosition * 256u + Sequencer.CurrentLine; }

void Play() {
    InitMusic();
    const uint32_t freeBefore = MemAvail();
    if (PlayMusicFile("Music1.mus", 0, 0) == MusicStatus::Playing) {
        std::bitset<256 * 256> played;
        unsigned place = SongPlace();
        played[place] = true;
        while (MachineTimeNs() < PlayNs) {
            WaitForInterrupt();
            if (SongPlace() == place) continue;
            place = SongPlace();
            if (played[place]) break;
            played[place] = true;
        }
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
