/*
 * Feeds known samples to the mixer, moves machine time and compares the 48 kHz frames that come
 * out, often by capturing to a WAV file and reading it back. The mixer takes sound from queued PCM
 * segments and from attached sources, which it asks for consecutive ranges of samples. MixerTest
 * removes the FM source so that only a test's own sound is in the mix. The last tests exercise
 * OutputRing alone, a queue that one thread fills and another empties.
 */
#include "platform/Mixer.h"

#include <atomic>
#include <thread>

#include "Fixture.h"
#include "platform/OplSynth.h"

namespace {

// A source at the FM chip's rate whose samples are a sawtooth of their index; it checks how
// it is asked.
class RampSource : public AudioSource {
  public:
    uint32_t RateHz() const override { return 49'716; }
    void Render(int64_t first, int count, int16_t* out) override {
        if (next >= 0) { EXPECT_EQ(first, next) << "ranges must follow each other"; }
        // The product is the index of the sample at the present moment; the last one asked for has
        // to lie before it.
        EXPECT_LT(first + count - 1, MachineTimeNs() * 49'716 / NsPerSecond) << "never the present or after";
        for (int i = 0; i < count; ++i) out[i] = static_cast<int16_t>((first + i) % 100 * 10);
        next = first + count;
    }
    // -1 means nothing was asked for yet, so the first range may start anywhere.
    int64_t next = -1;
};

PcmSegment Segment(int64_t startNs, int64_t periodNs, std::vector<int16_t> samples) {
    PcmSegment s;
    s.startNs = startNs;
    s.periodNs = periodNs;
    s.samples = std::move(samples);
    return s;
}

std::vector<int16_t> Capture(const std::filesystem::path& path) {
    const std::vector<uint8_t> wav = ReadBytes(path);
    std::vector<int16_t> frames;
    // Skips the 44-byte header and joins little-endian byte pairs.
    for (size_t i = 44; i + 1 < wav.size(); i += 2) frames.push_back(static_cast<int16_t>(wav[i] | (wav[i + 1] << 8)));
    return frames;
}

// The mixer with the test's own channels only: the FM chip's source, which every machine
// has, is taken off. Without the card's filter, so each frame is the held output's average.
class MixerTest : public MachineTest {
  protected:
    void SetUp() override { Start(AudioFilter::Off); }
    void Start(AudioFilter filter) {
        MachineSettings settings;
        settings.audioFilter = filter;
        Boot(settings);
        // This has to follow Boot, as the new machine brings the FM source with it.
        DetachAudioSource(&OplSynth);
    }
};

TEST_F(MixerTest, SegmentsAreAveragedOverEachFrame) {
    const auto wav = folder / "a.wav";
    ASSERT_TRUE(MixerStartCapture(wav.string()));
    // 125 us is exactly six frames; 10 us samples of 0 and 3000 give 3000 for 10 of every 20.8 us.
    MixerPlayPcm(Segment(0, 125 * NsPerUs, {1000, -1000}));
    AdvanceTo(250 * NsPerUs);
    // Starts at frame 12. Frames 12 and 13 each hold 3000 for 10 us, so 3000 * 10 / 20.83 = 1440;
    // frame 14 gets only the last zero.
    MixerPlayPcm(Segment(250 * NsPerUs, 10 * NsPerUs, {0, 3000, 0, 3000, 0}));
    AdvanceTo(1 * NsPerMs);
    MixerFinishCapture(MachineTimeNs());
    const std::vector<int16_t> frames = Capture(wav);
    ASSERT_EQ(frames.size(), 48u);
    const std::vector<int16_t> expected{1000,  1000,  1000,  1000,  1000, 1000, -1000, -1000,
                                        -1000, -1000, -1000, -1000, 1440, 1440, 0};
    EXPECT_EQ(std::vector<int16_t>(frames.begin(), frames.begin() + 15), expected);
    EXPECT_EQ(frames.back(), 0);
}

TEST_F(MixerTest, CutSilencesFromItsMoment) {
    MixerPlayPcm(Segment(0, 125 * NsPerUs, {1000, 1000}));
    MixerCutPcm(62'500); // three frames in
    MixerRender(1 * NsPerMs);
    // A segment leaves the queue once it is mixed past its end. The silence after the cut still
    // counts as frames: 1 ms is 48.
    EXPECT_TRUE(Mixer.pcm.empty());
    EXPECT_EQ(Mixer.mixedFrames, 48);
}

TEST_F(MixerTest, WavHeaderDescribesMono16BitAt48000) {
    const auto wav = folder / "a.wav";
    ASSERT_TRUE(MixerStartCapture(wav.string()));
    AdvanceTo(100 * NsPerMs);
    MixerFinishCapture(MachineTimeNs());
    const std::vector<uint8_t> bytes = ReadBytes(wav);
    ASSERT_EQ(bytes.size(), 44u + 4800 * 2);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    // WAV numbers are little-endian; the 32-bit ones below are joined from two words.
    const auto word = [&](size_t at) { return bytes[at] | (bytes[at + 1] << 8); };
    EXPECT_EQ(word(22), 1);                         // channels
    EXPECT_EQ(word(24) | (word(26) << 16), 48'000); // rate
    EXPECT_EQ(word(34), 16);                        // bits
    EXPECT_EQ(word(40) | (word(42) << 16), 9600);   // data bytes
}

TEST_F(MixerTest, SourcesAreAskedInOrderAndTheMixDoesNotDependOnHowTimeMoved) {
    for (const AudioFilter filter : {AudioFilter::Off, AudioFilter::Card}) {
        std::vector<int16_t> runs[2];
        // The two uneven step lengths slice the same second differently, so equal captures show
        // that slicing does not matter.
        const int64_t steps[2] = {3'333'333, 1'234'567};
        for (int run = 0; run < 2; ++run) {
            Start(filter);
            RampSource source;
            const auto wav = folder / ("r" + std::to_string(run) + ".wav");
            ASSERT_TRUE(MixerStartCapture(wav.string()));
            AdvanceTo(100 * NsPerMs);
            AttachAudioSource(&source);
            for (const int64_t checkpoint : {300 * NsPerMs, 700 * NsPerMs, 1 * NsPerSecond}) {
                while (MachineTimeNs() + steps[run] < checkpoint) AdvanceBy(steps[run]);
                AdvanceTo(checkpoint);
                // 5000 samples of 90 us last 450 ms, from 300 to 750 ms, so the segment outlives
                // the source by 50 ms.
                if (checkpoint == 300 * NsPerMs)
                    MixerPlayPcm(Segment(checkpoint, 90 * NsPerUs, std::vector<int16_t>(5000, -4000)));
                // The mixer was given a pointer to a local object, so it has to be detached before
                // this run's scope ends.
                if (checkpoint == 700 * NsPerMs) DetachAudioSource(&source);
            }
            MixerFinishCapture(MachineTimeNs());
            runs[run] = Capture(wav);
        }
        const bool card = filter == AudioFilter::Card;
        ASSERT_EQ(runs[0].size(), 48'000u);
        EXPECT_EQ(runs[0], runs[1]) << card;
        // Frame 4799 ends at 100 ms and 14399 at 300 ms. From there the sawtooth, 990 at most,
        // joins -4000, so unfiltered frames stay at -3010 or below. Frame 40000 lies at 833 ms,
        // past both ends.
        EXPECT_EQ(runs[0][4799], 0) << card;  // before the source was attached
        EXPECT_GT(runs[0][14399], 0) << card; // the sawtooth alone
        // And the segment added to it (the card's kernel takes 20 samples to bring it in).
        EXPECT_LT(runs[0][14400 + (card ? 100 : 0)], -3000) << card;
        EXPECT_EQ(runs[0][40000], 0) << card; // both over
    }
}

// With no capture and no live output nothing is synthesized, yet the sources keep up.
TEST_F(MixerTest, SourcesSkipTheirSoundWhenNobodyListens) {
    // Counts samples by the way they were asked for. Skip moves next on just as Render does, so
    // the first Render after the capture starts has to continue where skipping stopped.
    class CountingSource : public RampSource {
      public:
        void Render(int64_t first, int count, int16_t* out) override {
            rendered += count;
            RampSource::Render(first, count, out);
        }
        void Skip(int64_t first, int count) override {
            if (next >= 0) { EXPECT_EQ(first, next); }
            skipped += count;
            next = first + count;
        }
        int64_t rendered = 0, skipped = 0;
    } source;
    AttachAudioSource(&source);
    AdvanceTo(NsPerSecond);
    EXPECT_EQ(source.rendered, 0);
    // One second holds 49,716 samples; the slack leaves room for the latest ones, not yet asked
    // for.
    EXPECT_GT(source.skipped, 49'000);
    ASSERT_TRUE(MixerStartCapture((folder / "later.wav").string()));
    AdvanceTo(2 * NsPerSecond);
    EXPECT_GT(source.rendered, 49'000);
    MixerFinishCapture(MachineTimeNs());
    DetachAudioSource(&source);
}

TEST(OutputRingTest, GivesSilenceUntilTheLatencyIsQueuedAndAgainAfterRunningDry) {
    OutputRing ring;
    using Frames = std::vector<LiveFrame>;
    // One frame short of the latency, so the ring gives silence and keeps what it holds.
    Frames block(static_cast<size_t>(MixerLatencyFrames) - 1, LiveFrame{7, -7});
    // Filled with -1 so that the silence is seen to be written by Pull.
    Frames out(4, LiveFrame{-1, -1});
    ring.Push(block.data(), block.size());
    ring.Pull(out.data(), out.size());
    EXPECT_EQ(out, Frames(4));
    const LiveFrame more{8, 1};
    ring.Push(&more, 1);
    ring.Pull(out.data(), out.size());
    EXPECT_EQ(out, Frames(4, LiveFrame{7, -7}));
    Frames rest(static_cast<size_t>(MixerLatencyFrames), LiveFrame{-1, -1});
    ring.Pull(rest.data(), rest.size());
    // Four of the queued frames are already gone, so the last four slots are silence and the
    // newest frame sits just before them. Running dry here closes the ring again.
    EXPECT_EQ(rest[rest.size() - 5], more);
    EXPECT_EQ(rest.back(), LiveFrame{});
    ring.Push(&more, 1);
    ring.Pull(out.data(), 1);
    EXPECT_EQ(out[0], LiveFrame{}); // primed again only at the latency
    EXPECT_EQ(ring.Queued(), 1u);
}

TEST(OutputRingTest, AudioThreadReceivesTheFramesInOrder) {
    OutputRing ring;
    std::atomic<bool> done{false};
    std::vector<int16_t> received;
    std::thread audio([&] {
        std::vector<LiveFrame> out(256);
        while (!done || ring.Queued() > 0) {
            ring.Pull(out.data(), out.size());
            // Zero stands for silence or padding, which is why the real values start at 1.
            for (const LiveFrame& f : out)
                if (f.music != 0) received.push_back(f.music);
        }
    });
    for (int16_t v = 1; v <= 20'000; ++v) {
        const LiveFrame f{v, 0};
        ring.Push(&f, 1);
    }
    std::vector<LiveFrame> pad(static_cast<size_t>(MixerLatencyFrames));
    ring.Push(pad.data(), pad.size()); // lets the last frames out
    // Set only after the padding is queued, or the reader could leave while the ring is briefly
    // empty. The received vector belongs to the audio thread until join returns.
    done = true;
    audio.join();
    ASSERT_FALSE(received.empty());
    EXPECT_TRUE(std::is_sorted(received.begin(), received.end()));
    EXPECT_EQ(received.back(), 20'000);
}

} // namespace
