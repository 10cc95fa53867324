// The audio device, pulled from the mixer's live output on SDL's audio thread. The device
// plays the mixer's rate (SDL converts to what the hardware takes); the only drift, between
// the device's clock and machine time, is taken up here by pulling slightly more or fewer
// frames than the device asks for, so the queue stays near its target. A device that goes
// away (headphones pulled) is given up for the default one, or for the next that comes.
#pragma once

#include <SDL.h>

#include <cstdint>

#include <vector>

#include "host/AudioDrift.h"

class AudioOut {
  public:
    AudioOut() = default;
    ~AudioOut();
    // It owns its SDL handles: one owner each.
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;
    // False (with one line on standard error) when there is no device: play goes on silent.
    bool Open();
    void Pause(bool paused);
    void SetVolume(const Volume& levels); // the audio thread reads it
    // While machine time stands still: the last moments of the live mix again at the levels
    // set now, so that a level is heard while it is changed.
    void Preview();
    // SDL's news of an audio device added or removed.
    void Handle(const SDL_AudioDeviceEvent& e);
    SDL_AudioDeviceID Device() const { return device; } // 0: none
    // What the device plays next: the live output at the player's levels (the audio thread's).
    void Render(int16_t* out, int frames);

  private:
    bool OpenDevice();
    static void Fill(void* self, Uint8* stream, int bytes);

    SDL_AudioDeviceID device = 0;
    bool wanted = false; // a device was opened once: play goes on silent only while none is back
    bool paused = true;
    std::vector<LiveFrame> pulled;
    Volume volume;
    std::vector<LiveFrame> recent; // the latest live frames, a ring
    size_t recentAt = 0;
    size_t previewAt = 0;
    int previewLeft = 0; // frames of the preview still to play
};
