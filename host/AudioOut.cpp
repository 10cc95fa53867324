#include "host/AudioOut.h"

#include <algorithm>
#include <cstdio>

#include "launcher/ErrorLine.h"
#include "platform/Mixer.h"

namespace {

constexpr int DeviceBufferFrames = 512;
constexpr double MaxRatioChange = 0.005; // half a per cent: no one hears the pitch move

} // namespace

int16_t AtVolume(const LiveFrame& frame, const Volume& volume) {
    const int64_t mixed = int64_t{frame.music} * volume.music + int64_t{frame.effects} * volume.effects;
    return static_cast<int16_t>(std::clamp<int64_t>(mixed * volume.master / 10'000, -32768, 32767));
}

int FramesToPull(int deviceFrames, int64_t queued) {
    const double off = static_cast<double>(queued - MixerLatencyFrames) / static_cast<double>(MixerLatencyFrames);
    const double change = std::clamp(off * MaxRatioChange, -MaxRatioChange, MaxRatioChange);
    return std::max(1, static_cast<int>(deviceFrames * (1.0 + change) + 0.5));
}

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
    wanted = true;
    pulled.resize(static_cast<size_t>(DeviceBufferFrames) * 2);
    levelled.resize(pulled.size());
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
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) return false;
    MixerOutput.Clear(); // what queued while no one listened is stale
    SDL_PauseAudioDevice(device, paused ? 1 : 0);
    return true;
}

void AudioOut::Pause(bool pause) {
    paused = pause;
    if (device) SDL_PauseAudioDevice(device, paused ? 1 : 0);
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
    static_cast<AudioOut*>(self)->Render(reinterpret_cast<int16_t*>(stream), bytes / static_cast<int>(sizeof(int16_t)));
}

// The frames pulled are spread over the device's by linear steps.
void AudioOut::Render(int16_t* device, int frames) {
    const int take = FramesToPull(frames, static_cast<int64_t>(MixerQueuedFrames()));
    if (pulled.size() < static_cast<size_t>(take)) pulled.resize(static_cast<size_t>(take));
    MixerPull(pulled.data(), static_cast<size_t>(take));
    levelled.resize(pulled.size());
    for (int i = 0; i < take; ++i) levelled[i] = AtVolume(pulled[i], volume);
    for (int i = 0; i < frames; ++i) {
        const double at = frames > 1 ? static_cast<double>(i) * (take - 1) / (frames - 1) : 0.0;
        const int first = static_cast<int>(at);
        const int second = std::min(first + 1, take - 1);
        const double weight = at - first;
        device[i] = static_cast<int16_t>(levelled[first] * (1.0 - weight) + levelled[second] * weight);
    }
}
