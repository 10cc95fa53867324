/*
 * SDL's audio thread calls Fill, which has Render write either the live mix or, while paused, a
 * replay of recent frames. The other methods share the volume, the pause flag and the preview
 * counters with that thread, so they change them under the device lock. Handle swaps the device
 * when one is lost or added.
 */
#include "host/AudioOut.h"

#include <algorithm>
#include <cstdio>

#include "launcher/ErrorLine.h"
#include "host/AudioDrift.h"
#include "platform/Mixer.h"

namespace {

constexpr int DeviceBufferFrames = 512;
// Three quarters of a second, which is also the length of the ring of recent frames.
constexpr int PreviewFrames = static_cast<int>(MixerRateHz) * 3 / 4;

} // namespace

AudioOut::~AudioOut() {
    if (device) SDL_CloseAudioDevice(device);
}

bool AudioOut::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ErrorLine("no sound: %s", SDL_GetError());
        return false;
    }
    if (SDL_GetNumAudioDevices(0) == 0) { // asking for the default then only spills a driver's errors
        ErrorLine("no sound: no audio device");
        return false;
    }
    if (!OpenDevice()) {
        ErrorLine("no sound: %s", SDL_GetError());
        return false;
    }
    // Handle ignores device news until this is set, so a failed Open stays silent for good.
    wanted = true;
    // Twice the buffer leaves room for the slightly larger pulls, so a callback of this size need
    // not allocate.
    pulled.resize(static_cast<size_t>(DeviceBufferFrames) * 2);
    recent.assign(static_cast<size_t>(PreviewFrames), LiveFrame{});
    return true;
}

bool AudioOut::OpenDevice() {
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(MixerRateHz);
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = DeviceBufferFrames;
    want.callback = Fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // With no format changes allowed, SDL converts for the hardware and Render can count on 16-bit
    // mono.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) return false;
    MixerOutput.Clear(); // what queued while no one listened is stale
    // SDL opens a device paused, so one that replaces a lost device has to be started if play is
    // running.
    SDL_PauseAudioDevice(device, paused ? 1 : 0);
    return true;
}

void AudioOut::SetVolume(const Volume& levels) {
    if (device) SDL_LockAudioDevice(device);
    volume = levels;
    if (device) SDL_UnlockAudioDevice(device);
}

void AudioOut::Pause(bool pause) {
    if (device) SDL_LockAudioDevice(device);
    paused = pause;
    if (!paused) previewLeft = 0;
    // A pause during a preview lets the device run on so that the preview is heard out. Resuming
    // drops the preview.
    const bool still = paused && previewLeft == 0;
    if (device) SDL_UnlockAudioDevice(device);
    if (device) SDL_PauseAudioDevice(device, still ? 1 : 0);
}

void AudioOut::Preview() {
    if (!device || !paused || recent.empty()) return;
    SDL_LockAudioDevice(device);
    previewLeft = PreviewFrames;
    // recentAt is the ring's oldest entry, so the preview plays the ring once from oldest to
    // newest.
    previewAt = recentAt;
    SDL_UnlockAudioDevice(device);
    SDL_PauseAudioDevice(device, 0);
}

void AudioOut::Handle(const SDL_AudioDeviceEvent& e) {
    if (e.iscapture || !wanted) return;
    if (e.type == SDL_AUDIODEVICEREMOVED && e.which == device) {
        SDL_CloseAudioDevice(device);
        device = 0;
        if (OpenDevice()) ErrorLine("sound device lost; sound goes to the default device");
        else ErrorLine("sound device lost; playing on without sound");
    } else if (e.type == SDL_AUDIODEVICEADDED && !device && OpenDevice()) {
        ErrorLine("sound is back");
    }
}

void AudioOut::Fill(void* self, Uint8* stream, int bytes) {
    AudioOut& out = *static_cast<AudioOut*>(self);
    out.Render(reinterpret_cast<int16_t*>(stream), bytes / static_cast<int>(sizeof(int16_t)));
}

void AudioOut::Render(int16_t* out, int frames) {
    // This path leaves the mixer's queue alone.
    if (paused && device) { // a preview, then silence until the device is paused again
        for (int i = 0; i < frames; ++i, --previewLeft)
            out[i] = previewLeft > 0 ? AtVolume(recent[previewAt++ % recent.size()], volume) : 0;
        previewLeft = std::max(previewLeft, 0);
        return;
    }
    const int took = PullLiveMix(out, frames, volume, pulled);
    // The ring keeps frames before the levels are applied, which lets a preview use levels set
    // later.
    for (int i = 0; i < took && !recent.empty(); ++i)
        recent[recentAt++ % recent.size()] = pulled[static_cast<size_t>(i)];
    recentAt %= std::max<size_t>(recent.size(), 1);
}
