// Minimal until sample playback lands: the start-up step, and silence.
#include "sound/SamplePlayback.h"

#include "platform/Runtime.h"

namespace {

void SamplePlaybackExitStep() { Runtime.exitProc = SamplePlayback.PreviousExitStep; }

} // namespace

void SamplePlaybackStartup() {
    SamplePlayback.PreviousExitStep = Runtime.exitProc;
    Runtime.exitProc = SamplePlaybackExitStep;
    SamplePlayback.SamplePlaying = 0;
}

void PlaySample(const SoundSample&) {}
void StopSample() { SamplePlayback.SamplePlaying = 0; }
void SpeakerOn() {}
void SpeakerOff() {}
void SoundShutdown() {}
