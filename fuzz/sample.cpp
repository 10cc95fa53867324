// A sample file loaded, its blocks walked, and played through the card for some machine
// time: the DSP, the DMA controller and the mixer take whatever the blocks say.
#include "FuzzRig.h"
#include "platform/Heap.h"
#include "sound/SampleFiles.h"
#include "sound/SamplePlayback.h"
#include "sound/SoundConfig.h"

namespace {

constexpr int64_t PlayNs = 3 * NsPerSecond;
constexpr int MaxWalkedBlocks = 100'000;

void Play() {
    SamplePlaybackStartup();
    Require(DetectSoundCard(5, 0x220, 1), "the machine's card is found");
    SpeakerOn();
    const uint32_t freeBefore = MemAvail();
    SoundSample sample;
    LoadSample("Fuzz.gld", sample);
    const uint64_t end = uint64_t{LinearAddress(sample.address)} + sample.length;
    FarPtr block = sample.address;
    for (int i = 0; i < MaxWalkedBlocks && !block.IsNil() && LinearAddress(block) < end; ++i) {
        if (LinearAddress(block) + uint64_t{BlockLength(block)} + 4 > end) break;
        BlockLength(block);
        block = BlockAfter(block);
    }
    PlaySample(sample);
    while (SamplePlayback.SamplePlaying && MachineTimeNs() < PlayNs) WaitForInterrupt();
    StopSample();
    FreeSample(sample);
    Require(MemAvail() == freeBefore, "a freed sample gives back all its memory");
    SpeakerOff();
    SoundShutdown();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FreshMachine();
    WriteRigFile(RigSettings().dataDir / "Fuzz.gld", Bytes(data, data + size));
    Machine.stopAtNs = 2 * PlayNs; // a wait that never ends is cut off, not hung on
    RunGuarded(Play);
    return 0;
}
