// The audio device going away during play, and coming back, on SDL's silent driver.
#include <gtest/gtest.h>

#include "host/AudioOut.h"
#include "platform/Mixer.h"

namespace {

class AudioDeviceTest : public testing::Test {
  protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (!out.Open()) GTEST_SKIP() << "no dummy audio driver: " << SDL_GetError();
        out.Pause(false);
    }
    void TearDown() override {
        MixerOutput.Clear();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    static SDL_AudioDeviceEvent News(Uint32 type, Uint32 which, bool capture = false) {
        SDL_AudioDeviceEvent e{};
        e.type = type;
        e.which = which;
        e.iscapture = capture ? 1 : 0;
        return e;
    }
    // Sound queued while no device listened; only a device opened afresh drops it.
    static void QueueStaleSound() {
        const std::vector<int16_t> stale(4000, 1234);
        MixerOutput.Push(stale.data(), stale.size());
    }

    AudioOut out;
};

TEST_F(AudioDeviceTest, LostDeviceIsGivenUpForTheDefault) {
    const SDL_AudioDeviceID first = out.Device();
    ASSERT_NE(first, 0u);
    QueueStaleSound();
    // News of other devices, or of capture, change nothing.
    out.Handle(News(SDL_AUDIODEVICEREMOVED, first + 7));
    out.Handle(News(SDL_AUDIODEVICEREMOVED, first, true));
    out.Handle(News(SDL_AUDIODEVICEADDED, 0));
    EXPECT_EQ(out.Device(), first);
    EXPECT_EQ(MixerQueuedFrames(), 4000u);

    out.Handle(News(SDL_AUDIODEVICEREMOVED, first));
    ASSERT_NE(out.Device(), 0u);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(out.Device()), SDL_AUDIO_PLAYING);
    EXPECT_EQ(MixerQueuedFrames(), 0u);
}

TEST_F(AudioDeviceTest, WithNoDeviceLeftPlayGoesOnSilentUntilOneComes) {
    out.Pause(true); // the game's time stands still meanwhile
    // The driver gone too: nothing can be opened in its place.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    out.Handle(News(SDL_AUDIODEVICEREMOVED, out.Device()));
    EXPECT_EQ(out.Device(), 0u);

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
    QueueStaleSound();
    out.Handle(News(SDL_AUDIODEVICEADDED, 0, true));
    EXPECT_EQ(out.Device(), 0u);
    out.Handle(News(SDL_AUDIODEVICEADDED, 0));
    ASSERT_NE(out.Device(), 0u);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(out.Device()), SDL_AUDIO_PAUSED); // as the game's time is
    EXPECT_EQ(MixerQueuedFrames(), 0u);
}

} // namespace
