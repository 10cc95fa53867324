/*
 * Mixing is driven by MixerRender: it finds how many frames machine time has completed, cuts them
 * into chunks and hands each to MixChunk. A chunk gathers the sources and the PCM segments in two
 * separate sums, and WriteMixed sends those to the live ring and the capture. The other entry
 * points edit the shared Mixer state between renders. Attaching or detaching a source renders up
 * to the present first, so that the change does not reach back into frames already complete.
 */
#include "platform/Mixer.h"

#include <algorithm>
#include <cerrno>

#include "platform/Machine.h"

namespace {

constexpr int64_t TicksPerNs = PcmTicksPerNs;
constexpr int64_t FrameTicks = MixerFrameTicks;
constexpr int64_t ChunkFrames = 4096;

void WriteMixed(int64_t firstFrame, const std::vector<int32_t>& music, const std::vector<int32_t>& effects);

int64_t PresentIndex(int64_t nowNs, int64_t rateHz) {
    // A 64-bit product would overflow at 48,000 Hz after about 53 hours of machine time, hence the
    // 128-bit step.
    return static_cast<int64_t>(static_cast<__int128>(nowNs) * rateHz / NsPerSecond);
}

// Frames whose every source sample lies before the present.
int64_t FramesReady(int64_t nowNs) {
    // Starts from the mixer's own count and lowers it for each source that lags. At 1 ms, 48
    // frames have passed, but a 44,100 Hz source has 44 whole samples, which cover 44 * 48000 /
    // 44100 = 47 frames, so 47 are ready.
    int64_t ready = PresentIndex(nowNs, MixerRateHz);
    for (const SourceChannel& c : Mixer.sources) {
        const int64_t rate = c.source->RateHz();
        ready = std::min(ready, PresentIndex(nowNs, rate) * MixerRateHz / rate);
    }
    return ready;
}

void Fetch(SourceChannel& c, int64_t lastIndex) {
    // Asking from just past the held samples keeps the ranges consecutive, with no sample rendered
    // twice.
    const int64_t next = c.heldFirst + static_cast<int64_t>(c.held.size());
    if (lastIndex < next) return;
    const auto count = static_cast<size_t>(lastIndex - next + 1);
    c.held.resize(c.held.size() + count);
    c.source->Render(next, static_cast<int>(count), c.held.data() + c.held.size() - count);
}

// Frame k covers [k R, (k + 1) R) and sample i covers [48000 i, 48000 (i + 1)) in units of
// 1 / (48000 R) s.
void MixSource(SourceChannel& c, int64_t firstFrame, std::vector<int32_t>& mix) {
    const int64_t rate = c.source->RateHz();
    const int64_t endFrame = firstFrame + static_cast<int64_t>(mix.size());
    // The sample under the last unit of the last frame; the - 1 keeps out a sample that starts
    // exactly at endFrame. At 44,100 Hz, endFrame 47 gives 43.
    const int64_t lastIndex = (endFrame * rate - 1) / MixerRateHz;
    Fetch(c, lastIndex);
    for (int64_t k = firstFrame; k < endFrame; ++k) {
        const int64_t a = k * rate, b = a + rate;
        int64_t sum = 0;
        for (int64_t i = a / MixerRateHz; i * MixerRateHz < b; ++i) {
            // Indexes before heldFirst are silence, as for a source attached in the middle of a
            // frame. They add nothing, yet the division below stays by the whole frame.
            if (i < c.heldFirst) continue;
            const int64_t overlap = std::min(b, (i + 1) * MixerRateHz) - std::max(a, i * MixerRateHz);
            sum += c.held[static_cast<size_t>(i - c.heldFirst)] * overlap;
        }
        // The overlaps of a frame add up to rate, so this is a weighted average. At 96,000 Hz a
        // frame spans two samples with a weight of 48,000 each, half of the total.
        mix[static_cast<size_t>(k - firstFrame)] += static_cast<int32_t>(sum / rate);
    }
    // The last sample may reach into the next chunk's first frame, so it stays held. The max
    // covers a source whose first sample lies after this chunk, where the erase count would
    // otherwise be negative.
    const int64_t keep = std::max(lastIndex, c.heldFirst);
    c.held.erase(c.held.begin(), c.held.begin() + static_cast<long>(keep - c.heldFirst));
    c.heldFirst = keep;
}

void MixSegment(const PcmSegment& s, int64_t firstFrame, std::vector<int32_t>& mix) {
    const int64_t start = s.startNs * TicksPerNs, end = s.endNs * TicksPerNs;
    const int64_t period = s.periodNs * TicksPerNs;
    const int64_t endFrame = firstFrame + static_cast<int64_t>(mix.size());
    // The first frame is rounded down and the last one up, so frames the segment covers only in
    // part are mixed too.
    const int64_t fromFrame = std::max(firstFrame, start / FrameTicks);
    const int64_t toFrame = std::min(endFrame, (end + FrameTicks - 1) / FrameTicks);
    for (int64_t k = fromFrame; k < toFrame; ++k) {
        const int64_t a = std::max(k * FrameTicks, start), b = std::min((k + 1) * FrameTicks, end);
        int64_t sum = 0;
        // The index stays inside samples because b is at most end, and endNs is never later than
        // the end MixerPlayPcm worked out from the sample count.
        for (int64_t j = (a - start) / period; start + j * period < b; ++j) {
            const int64_t from = std::max(a, start + j * period);
            const int64_t to = std::min(b, start + (j + 1) * period);
            sum += s.samples[static_cast<size_t>(j)] * (to - from);
        }
        // Dividing by the whole frame, not the covered part, scales partial frames: a sample of
        // 1000 over 31,250 of the 62,500 ticks adds 500.
        mix[static_cast<size_t>(k - firstFrame)] += static_cast<int32_t>(sum / FrameTicks);
    }
}

// Nobody listens (no live output, no capture): the sources move on without being mixed.
void SkipSource(SourceChannel& c, int64_t endFrame) {
    const int64_t rate = c.source->RateHz();
    const int64_t lastIndex = (endFrame * rate - 1) / MixerRateHz;
    const int64_t next = c.heldFirst + static_cast<int64_t>(c.held.size());
    // Samples already held were rendered before, so just the rest is skipped and the source's next
    // range still follows on.
    if (lastIndex >= next) c.source->Skip(next, static_cast<int>(lastIndex - next + 1));
    c.held.clear();
    c.heldFirst = lastIndex + 1;
}

void DropEndedPcm(int64_t doneFrames) {
    const int64_t doneTicks = doneFrames * FrameTicks;
    // Looking at the front is enough, since each new segment cuts the earlier ones at its start
    // and so the queue stays in time order. With the card's filter a segment is kept until
    // BandLimitedEndFrame, not endNs, is done.
    if (Mixer.filter == AudioFilter::Card) {
        while (!Mixer.pcm.empty() && BandLimitedEndFrame(Mixer.pcm.front()) <= doneFrames) Mixer.pcm.pop_front();
        return;
    }
    while (!Mixer.pcm.empty() && Mixer.pcm.front().endNs * TicksPerNs <= doneTicks) Mixer.pcm.pop_front();
}

// The sources (the FM chip) and the DSP through their own output stages, then added.
void MixCardChunk(int64_t firstFrame, std::vector<int32_t>& music, std::vector<int32_t>& effects) {
    for (SourceChannel& c : Mixer.sources) MixSource(c, firstFrame, music);
    for (const PcmSegment& s : Mixer.pcm) MixSegmentBandLimited(s, firstFrame, effects);
    // Each stage runs once a chunk, after all its channels are summed. The stages live in Mixer
    // and carry on from one chunk to the next, so chunks must be mixed in order.
    Mixer.fmStage.Run(music);
    Mixer.dspStage.Run(effects);
}

void MixChunk(int64_t firstFrame, int64_t frames) {
    if (!Mixer.live && !Mixer.capture) {
        for (SourceChannel& c : Mixer.sources) SkipSource(c, firstFrame + frames);
        DropEndedPcm(firstFrame + frames);
        return;
    }
    std::vector<int32_t> music(static_cast<size_t>(frames), 0), effects(music);
    if (Mixer.filter == AudioFilter::Card) {
        MixCardChunk(firstFrame, music, effects);
    } else {
        for (SourceChannel& c : Mixer.sources) MixSource(c, firstFrame, music);
        for (const PcmSegment& s : Mixer.pcm) MixSegment(s, firstFrame, effects);
    }
    DropEndedPcm(firstFrame + frames);
    WriteMixed(firstFrame, music, effects);
}

int16_t Clamped(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

void WriteMixed(int64_t firstFrame, const std::vector<int32_t>& music, const std::vector<int32_t>& effects) {
    if (Mixer.live) {
        std::vector<LiveFrame> live(music.size());
        // Music and effects are clamped apart here but as a sum in the capture: 20,000 and 20,000
        // pass unchanged to the ring, while the capture gets 32,767.
        for (size_t i = 0; i < live.size(); ++i) live[i] = {Clamped(music[i]), Clamped(effects[i])};
        MixerOutput.Push(live.data(), live.size());
    }
    // Frames a rebuilt run's capture holds already are not written again.
    const auto skipped = static_cast<size_t>(
        std::clamp<int64_t>(Mixer.captureFromFrame - firstFrame, 0, static_cast<int64_t>(music.size())));
    // With captureFromFrame 1000, a chunk of 300 frames from 900 on leaves out its first 100. The
    // live ring has taken the whole chunk by now.
    if (!Mixer.capture || skipped == music.size()) return;
    std::vector<int16_t> frames(music.size() - skipped);
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = Clamped(music[skipped + i] + effects[skipped + i]);
    std::vector<uint8_t> bytes(frames.size() * 2); // little-endian whatever the host's order
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto u = static_cast<uint16_t>(frames[i]);
        bytes[2 * i] = static_cast<uint8_t>(u & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(u >> 8);
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), Mixer.capture) != bytes.size() && !Mixer.captureError)
        Mixer.captureError = errno;
    // MixerFinishCapture takes the sizes in the WAV header from this count.
    Mixer.capturedFrames += static_cast<uint32_t>(frames.size());
}

} // namespace

void ResetMixer() {
    // MixerState holds a plain FILE pointer, so the assignment below would lose the open stream.
    if (Mixer.capture) std::fclose(Mixer.capture);
    Mixer = MixerState{};
}

// The copy brings back the mixing position, held samples, segments and output stages. The output
// fields are taken from the Mixer of the moment of restoring, as the copied capture pointer may be
// closed by then. Source pointers are copied as they are, so the sources must outlive the saved
// state.
StateRestore SaveOfMixer() {
    return [copy = Mixer] {
        MixerState restored = copy;
        restored.live = Mixer.live;
        restored.capture = Mixer.capture;
        restored.capturedFrames = Mixer.capturedFrames;
        restored.captureError = Mixer.captureError;
        restored.captureStreamed = Mixer.captureStreamed;
        restored.captureFromFrame = Mixer.captureFromFrame;
        Mixer = std::move(restored);
    };
}

// Rendering into a scratch buffer moves the source on exactly as a mixed range would.
void AudioSource::Skip(int64_t first, int count) {
    std::vector<int16_t> discarded(static_cast<size_t>(count));
    Render(first, count, discarded.data());
}

void AttachAudioSource(AudioSource* source) {
    MixerRender(MachineTimeNs());
    // Sample indexes count from machine time 0, not from attachment: a 44,100 Hz source attached
    // at 2 s starts at index 88,200.
    const int64_t first = PresentIndex(MachineTimeNs(), source->RateHz());
    Mixer.sources.push_back(SourceChannel{source, first, {}});
}

void DetachAudioSource(AudioSource* source) {
    MixerRender(MachineTimeNs());
    std::erase_if(Mixer.sources, [source](const SourceChannel& c) { return c.source == source; });
}

void MixerPlayPcm(PcmSegment segment) {
    // The cut comes before the empty check, so a segment without samples still silences what was
    // playing. Any endNs the caller set is overwritten: 100 samples of 125,000 ns end 12.5 ms
    // after the start.
    MixerCutPcm(segment.startNs);
    segment.endNs = segment.startNs + segment.periodNs * static_cast<int64_t>(segment.samples.size());
    if (!segment.samples.empty()) Mixer.pcm.push_back(std::move(segment));
}

void MixerCutPcm(int64_t atNs) {
    // A segment starting exactly at atNs would be left with no length, so it is removed, not
    // shortened.
    std::erase_if(Mixer.pcm, [atNs](const PcmSegment& s) { return s.startNs >= atNs; });
    for (PcmSegment& s : Mixer.pcm) s.endNs = std::min(s.endNs, atNs);
}

void MixerRender(int64_t nowNs) {
    const int64_t ready = FramesReady(nowNs);
    while (Mixer.mixedFrames < ready) {
        // Chunks bound the size of the buffers: 10,000 waiting frames are mixed as 4096, 4096 and
        // 1808.
        const int64_t frames = std::min(ChunkFrames, ready - Mixer.mixedFrames);
        MixChunk(Mixer.mixedFrames, frames);
        Mixer.mixedFrames += frames;
    }
    const int64_t dueFrame = Mixer.mixedFrames + MixerBlockFrames;
    // Rounded up so that dueFrame frames have really passed by then: frame 241 falls at
    // 5,020,833.3 ns, and at 5,020,833 only 240 would be counted.
    Mixer.dueNs = (dueFrame * NsPerSecond + MixerRateHz - 1) / MixerRateHz;
}
