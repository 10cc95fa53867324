// The mixer: the sound of every device, mixed against machine time into one stream of
// 48,000 mono 16-bit frames a second. Frame k stands for machine time k / 48,000 s; it is
// mixed once machine time has passed it, so nothing a device does later can change it.
//
// Channels: the AudioSources (each at its own fixed rate, asked for its samples in
// consecutive ranges) and the PCM segments of the DSP, whose rate changes from transfer to
// transfer. Every channel is resampled once. With the filter off, each is taken as its
// device's output holds it (a sample lasts one period) and each frame is that signal's average
// over the frame's 1/48,000 s. With the card's filter (the default), the sources and the DSP
// each pass their own output stage of the card (CardOutput) before they are added.
//
// The machine thread renders (from AdvanceTo), writes the WAV capture and feeds the live
// output ring. The host's audio thread only calls MixerPull and MixerQueuedFrames, which
// touch the ring and nothing else of the machine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/AudioSource.h"
#include "platform/StartState.h"
#include "platform/CardOutput.h"

constexpr int64_t MixerRateHz = 48'000;
constexpr int64_t MixerLatencyFrames = MixerRateHz / 50; // 20 ms queued ahead of the device
constexpr int64_t MixerBlockFrames = MixerRateHz / 200;  // rendering waits for 5 ms at least
constexpr size_t MixerRingFrames = MixerRateHz / 2;      // the live ring holds 0.5 s at most
// PCM times are measured in ticks of 1/3 ns, in which a frame is a whole 62,500 ticks.
constexpr int64_t PcmTicksPerNs = 3;
constexpr int64_t MixerFrameTicks = 1'000'000'000 * PcmTicksPerNs / MixerRateHz;
static_assert(MixerFrameTicks * MixerRateHz == 1'000'000'000 * PcmTicksPerNs);

// DSP output: each sample held for periodNs from startNs on, silent from endNs.
struct PcmSegment {
    int64_t startNs = 0;
    int64_t periodNs = 1000;
    std::vector<int16_t> samples;
    int64_t endNs = 0;
    bool operator==(const PcmSegment&) const = default;
};

struct SourceChannel {
    AudioSource* source = nullptr;
    int64_t heldFirst = 0;     // index of held[0]; earlier indexes are silence
    std::vector<int16_t> held; // fetched samples that frames still to mix need
    bool operator==(const SourceChannel&) const = default;
};

struct MixerState {
    AudioFilter filter = AudioFilter::Card;
    AnalogLowPass fmStage = FmOutputFilter();   // the sources' output stage
    AnalogLowPass dspStage = DspOutputFilter(); // the DSP's
    std::vector<SourceChannel> sources;
    std::deque<PcmSegment> pcm;
    int64_t mixedFrames = 0; // frames 0 .. mixedFrames - 1 are done
    int64_t dueNs = 0;       // rendering is worth its cost from this machine time on
    bool live = false;       // mixed frames also go to the live output ring
    std::FILE* capture = nullptr;
    uint32_t capturedFrames = 0;
    bool captureStreamed = false; // a pipe: its header is written once, before the sound
    int64_t captureFromFrame = 0; // a rebuilt run's capture holds the frames before this already
    int captureError = 0;         // errno of the capture's first failed write
    bool operator==(const MixerState&) const = default;
};

inline MixerState Mixer;

// A frame of the live output: the music (the sources: the FM chip) and the effects (the
// DSP) apart, so that the host can set their levels; the capture takes their sum as it is.
struct LiveFrame {
    int16_t music = 0;
    int16_t effects = 0;
    bool operator==(const LiveFrame&) const = default;
};

// The live output between the machine thread (Push) and the host's audio thread (Pull).
class OutputRing {
  public:
    void Clear();
    void Push(const LiveFrame* frames, size_t n); // the oldest frames go when it is full
    // Gives silence until the latency is queued (again, after running dry).
    void Pull(LiveFrame* out, size_t n);
    size_t Queued() const;
    bool Primed() const;

  private:
    mutable std::mutex mutex;
    std::vector<LiveFrame> buffer = std::vector<LiveFrame>(MixerRingFrames);
    size_t head = 0;
    size_t count = 0;
    bool primed = false;
};

inline OutputRing MixerOutput;

// A fresh mixer: no sources, nothing mixed, no capture, not live.
void ResetMixer();
// A restored mixer goes on writing the capture and the live output it writes now.
StateRestore SaveOfMixer();
inline RegisteredState MixerStart{
    ModuleStateEntry{"Mixer", StateOwner::Machine, ResetMixer, CopyOfState<Mixer>, SaveOfMixer}};
// The live ring is not copied: how much it holds and whether it has been primed stand for it.
void ClearMixerOutput();
StateCheck CopyOfMixerOutput();
inline RegisteredState MixerOutputStart{
    ModuleStateEntry{"MixerOutput", StateOwner::Machine, ClearMixerOutput, CopyOfMixerOutput, NothingToRestore}};

// The DSP's sound: a segment starting now replaces whatever sounded from its start on.
void MixerPlayPcm(PcmSegment segment);
// Silence from atNs (not before the present) on.
void MixerCutPcm(int64_t atNs);

// Mixes every frame that machine time has passed.
void MixerRender(int64_t nowNs);
inline void MixerKeepUp(int64_t nowNs) {
    if (nowNs >= Mixer.dueNs) MixerRender(nowNs);
}

// The mix as a 16-bit mono WAV file, from frame 0; finishing mixes up to nowNs first.
bool MixerStartCapture(const std::string& path);
// 0 when the whole capture was written, else the errno of the first failure.
int MixerFinishCapture(int64_t nowNs);
// The capture goes on in a rebuilt run that repeats this one up to atNs: a file is cut back to
// the frame of atNs, and no frame before it is written again.
void MixerContinueCaptureFrom(int64_t atNs);

// Machine thread: from now on mixed frames also go to the live output.
void MixerStartLiveOutput();
// Audio thread: the next `frames` frames of the live output, silence where there are none.
void MixerPull(LiveFrame* out, size_t frames);
size_t MixerQueuedFrames();
