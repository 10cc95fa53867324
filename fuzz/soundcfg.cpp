// sound.cfg of any contents against a card fitted anywhere (or none): the report, the
// detection and, when a card is found, its close-down.
#include "FuzzRig.h"
#include "sound/SamplePlayback.h"
#include "sound/SoundConfig.h"

namespace {

void Configure() {
    SamplePlaybackStartup();
    ReadSoundConfig();
    if (!SoundConfig.NoSoundCard) {
        SpeakerOn();
        SoundShutdown();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<Bytes> parts = SplitParts(data, size, 2);
    Bytes card = parts[0];
    card.resize(3);
    MachineSettings settings = RigSettings();
    settings.soundCard = SoundCardSettings{(card[0] & 1) == 0, static_cast<uint16_t>(0x200 + (card[0] >> 4) * 16),
                                           static_cast<uint8_t>(card[1] % 16), static_cast<uint8_t>(card[2] % 4)};
    FreshMachine(settings);
    WriteRigFile(settings.dataDir / "sound.cfg", parts[1]);
    Machine.stopAtNs = 5 * NsPerSecond; // the missing card's key wait ends here
    RunGuarded(Configure);
    return 0;
}
