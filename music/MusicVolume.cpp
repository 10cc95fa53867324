// The music volume and its fades, stepped once per timer tick.
#include "music/FmDriver.h"
#include "music/Sequencer.h"

void SetMusicVolume(uint8_t volume) {
    if (volume > 64) return;
    FmDriver.FadeStep = 0; // first, so no tick sees the new volume with the old fade
    FmDriver.MusicVolume = volume;
    ReapplyAllLevels();
}

// A fade that cannot start stops the music instead.
void FadeMusic(uint8_t target, uint8_t ticks) {
    if (!Sequencer.MusicPlaying || ticks == 0 || target == FmDriver.MusicVolume || target > 64) {
        StopMusic();
        return;
    }
    FmDriver.FadeFraction = 0;
    FmDriver.FadeTarget = target; // before the step, so no tick sees the step with an old target
    FmDriver.FadeStep = static_cast<int16_t>((FmDriver.MusicVolume - target) * 256 / ticks);
}

// One tick of a running fade: the whole part of step plus carried fraction moves the volume.
// A volume that lands exactly on the target does not end the fade: the next tick passes it
// and is clamped back.
void FadeTickStep() {
    FmDriverState& d = FmDriver;
    if (d.FadeStep == 0) return;
    const bool rising = d.FadeStep < 0;
    const auto sum = static_cast<uint16_t>(rising ? d.FadeFraction - d.FadeStep : d.FadeFraction + d.FadeStep);
    d.FadeFraction = static_cast<uint8_t>(sum);
    const int change = sum >> 8;
    const int volume = rising ? d.MusicVolume + change : d.MusicVolume - change;
    const bool passed = rising ? (volume > 255 || volume > d.FadeTarget) : (volume < 0 || volume < d.FadeTarget);
    if (passed) {
        d.MusicVolume = d.FadeTarget;
        d.FadeStep = 0;
    } else {
        d.MusicVolume = static_cast<uint8_t>(volume);
    }
    ReapplyAllLevels();
}
