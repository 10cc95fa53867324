// Minimal until the sound card lands: the machine reports no card.
#include "sound/SoundConfig.h"

void ReadSoundConfig() { SoundConfig.NoSoundCard = 1; }
