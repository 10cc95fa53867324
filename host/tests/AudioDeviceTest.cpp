// The audio device going away during play, and coming back, on SDL's silent driver.
#include <gtest/gtest.h>

#include <algorithm>

#include "Fixture.h"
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
        const std::vector<LiveFrame> stale(4000, LiveFrame{1234, 0});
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

namespace {

TEST(VolumeTest, LevelsScaleMusicAndEffectsThenTheWhole) {
    struct Case {
        LiveFrame frame;
        Volume volume;
        int16_t out;
    };
    for (const Case& c : {Case{{1000, 2000}, {}, 3000}, Case{{1000, 2000}, {0, 100, 100}, 2000},
                          Case{{1000, 2000}, {100, 50, 100}, 2000}, Case{{1000, 2000}, {100, 100, 50}, 1500},
                          Case{{1000, 2000}, {100, 100, 0}, 0}, Case{{30000, 30000}, {}, 32767},
                          Case{{-30000, -30000}, {100, 100, 100}, -32768}})
        EXPECT_EQ(AtVolume(c.frame, c.volume), c.out) << c.frame.music << " " << c.volume.master;
}

// The machine's sound at volume 0: the device plays silence, the capture holds it all.
class VolumeRunTest : public MachineTest {};

TEST_F(VolumeRunTest, VolumeZeroSilencesTheDeviceButNotTheCapture) {
    const std::filesystem::path wav = folder / "sound.wav";
    Mixer.filter = AudioFilter::Off; // so that the capture holds the very samples played
    ASSERT_TRUE(MixerStartCapture(wav.string()));
    MixerStartLiveOutput();
    MixerPlayPcm(PcmSegment{0, 100'000, std::vector<int16_t>(2000, 9000), 0}); // 0.2 s of effect
    MixerRender(NsPerSecond / 10);

    for (const int master : {0, 100}) {
        AudioOut out; // not opened: it renders only what a device would be given
        out.SetVolume({100, 100, master});
        std::vector<int16_t> device(512, -1);
        out.Render(device.data(), static_cast<int>(device.size()));
        const bool silent = std::all_of(device.begin(), device.end(), [](int16_t v) { return v == 0; });
        EXPECT_EQ(silent, master == 0) << master;
    }
    MixerFinishCapture(MachineTimeNs());
    const std::vector<uint8_t> bytes = ReadBytes(wav);
    ASSERT_GT(bytes.size(), 44u + 2 * 4000);
    EXPECT_EQ(bytes[44 + 2 * 100], 9000 & 0xFF);
    EXPECT_EQ(bytes[44 + 2 * 100 + 1], 9000 >> 8);
}

} // namespace
