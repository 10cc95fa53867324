// Where the mix goes: the WAV capture and the live ring the host's audio thread drains.
#include <algorithm>
#include <cerrno>

#include <unistd.h>

#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Mixer.h"

namespace {

void PutLe(std::FILE* f, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), f);
}

// A stream that cannot be rewound (a pipe) says its size is as large as a WAV can tell, as
// streamed WAV files do.
constexpr uint32_t StreamedDataBytes = 0xFFFFFFFFu - 36;
constexpr long WavHeaderBytes = 44;

void WriteWavHeader(std::FILE* f, uint32_t frames, bool streamed) {
    const uint32_t dataBytes = streamed ? StreamedDataBytes : frames * 2;
    std::fputs("RIFF", f);
    PutLe(f, 36 + dataBytes, 4);
    std::fputs("WAVEfmt ", f);
    PutLe(f, 16, 4);
    PutLe(f, 1, 2); // PCM
    PutLe(f, 1, 2); // mono
    PutLe(f, static_cast<uint32_t>(MixerRateHz), 4);
    PutLe(f, static_cast<uint32_t>(MixerRateHz * 2), 4);
    PutLe(f, 2, 2);
    PutLe(f, 16, 2);
    std::fputs("data", f);
    PutLe(f, dataBytes, 4);
}

} // namespace

bool MixerStartCapture(const std::string& path) {
    if (Mixer.capture) std::fclose(Mixer.capture);
    Mixer.capture = OpenStream(path, Machine.quitFlag);
    Mixer.capturedFrames = 0;
    if (!Mixer.capture) return false;
    Mixer.captureStreamed = lseek(fileno(Mixer.capture), 0, SEEK_CUR) < 0;
    WriteWavHeader(Mixer.capture, 0, Mixer.captureStreamed); // a file's sizes are filled in at the end
    return true;
}

int MixerFinishCapture(int64_t nowNs) {
    if (!Mixer.capture) return 0;
    MixerRender(nowNs);
    if (!Mixer.captureStreamed && std::fseek(Mixer.capture, 0, SEEK_SET) == 0)
        WriteWavHeader(Mixer.capture, Mixer.capturedFrames, false);
    if (std::fclose(Mixer.capture) != 0 && !Mixer.captureError) Mixer.captureError = errno;
    Mixer.capture = nullptr;
    return Mixer.captureError;
}

void MixerContinueCaptureFrom(int64_t atNs) {
    Mixer.captureFromFrame = atNs * MixerRateHz / NsPerSecond;
    if (!Mixer.capture || Mixer.captureStreamed) return;
    Mixer.capturedFrames = static_cast<uint32_t>(Mixer.captureFromFrame);
    const long end = WavHeaderBytes + 2 * static_cast<long>(Mixer.capturedFrames);
    // What the dropped run left in the stream's buffer goes out before the cut, not after it.
    if ((std::fflush(Mixer.capture) != 0 || ftruncate(fileno(Mixer.capture), end) != 0 ||
         std::fseek(Mixer.capture, end, SEEK_SET) != 0) &&
        !Mixer.captureError)
        Mixer.captureError = errno;
}

void MixerStartLiveOutput() { Mixer.live = true; }

void MixerPull(LiveFrame* out, size_t frames) { MixerOutput.Pull(out, frames); }

size_t MixerQueuedFrames() { return MixerOutput.Queued(); }

void OutputRing::Clear() {
    const std::lock_guard lock(mutex);
    // The old samples can stay in the buffer, since reads never go beyond count.
    head = count = 0;
    primed = false;
}

void OutputRing::Push(const LiveFrame* frames, size_t n) {
    const std::lock_guard lock(mutex);
    for (size_t i = 0; i < n; ++i) {
        if (count == buffer.size()) { // the device stopped taking: drop the oldest
            head = (head + 1) % buffer.size();
            --count;
        }
        buffer[(head + count) % buffer.size()] = frames[i];
        ++count;
    }
}

void OutputRing::Pull(LiveFrame* out, size_t n) {
    const std::lock_guard lock(mutex);
    if (!primed && count >= static_cast<size_t>(MixerLatencyFrames)) primed = true;
    size_t given = 0;
    if (primed) {
        given = std::min(n, count);
        for (size_t i = 0; i < given; ++i) out[i] = buffer[(head + i) % buffer.size()];
        head = (head + given) % buffer.size();
        count -= given;
        if (given < n) primed = false; // ran dry: build the latency up again
    }
    std::fill(out + given, out + n, LiveFrame{});
}

size_t OutputRing::Queued() const {
    const std::lock_guard lock(mutex);
    return count;
}

bool OutputRing::Primed() const {
    const std::lock_guard lock(mutex);
    return primed;
}

void ClearMixerOutput() { MixerOutput.Clear(); }

StateCheck CopyOfMixerOutput() {
    return [queued = MixerOutput.Queued(), primed = MixerOutput.Primed()] {
        return MixerOutput.Queued() == queued && MixerOutput.Primed() == primed;
    };
}
