// Minimal until sample files land: every load gives an empty sample.
#include "sound/SampleFiles.h"

void LoadSample(const std::string&, SoundSample& sample) { sample = SoundSample{}; }
void FreeSample(SoundSample& sample) { sample = SoundSample{}; }
