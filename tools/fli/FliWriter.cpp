#include "fli/FliWriter.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr uint16_t FileMagic = 0xAF11;
constexpr uint16_t FrameMagic = 0xF1FA;
constexpr size_t FileHeaderBytes = 128;
constexpr size_t FrameHeaderBytes = 16;
constexpr size_t ChunkHeaderBytes = 6;
constexpr uint16_t TypeColours = 11, TypeLineDelta = 12, TypeBlack = 13, TypeByteRun = 15, TypeCopy = 16;
constexpr int MaxRun = 127; // the longest repeat or copy one signed size byte can give
constexpr int MinRun = 3;   // shorter repeats cost no less as copied bytes
constexpr int MaxSkip = 255;

using Bytes = std::vector<uint8_t>;

void PutWord(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutDword(Bytes& out, uint32_t value) {
    PutWord(out, value & 0xFFFF);
    PutWord(out, value >> 16);
}

void PokeDword(Bytes& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Length of the run of equal pixels from `x` on, at most `limit`.
int RunLength(const uint8_t* line, int x, int limit) {
    int n = 1;
    while (x + n < FliWidth && n < limit && line[x + n] == line[x]) ++n;
    return n;
}

// One line as byte-run packets: a positive size repeats one byte, a negative one copies.
// A copy ends only where a run begins (or after 128 bytes), so a line takes at most 161
// packets and its count fits its byte.
int EncodeRunLine(const uint8_t* line, Bytes& out) {
    int packets = 0;
    for (int x = 0; x < FliWidth; ++packets) {
        const int run = RunLength(line, x, MaxRun);
        if (run >= MinRun) {
            out.push_back(static_cast<uint8_t>(run));
            out.push_back(line[x]);
            x += run;
            continue;
        }
        int end = x + 1;
        while (end < FliWidth && end - x < MaxRun + 1 && RunLength(line, end, MinRun) < MinRun) ++end;
        out.push_back(static_cast<uint8_t>(-(end - x)));
        out.insert(out.end(), line + x, line + end);
        x = end;
    }
    return packets;
}

// Where a copy that starts at `from` should end: before a long stretch of unchanged pixels
// or before a run worth its own packet.
int CopyEnd(const uint8_t* before, const uint8_t* after, int from) {
    int end = from + 1;
    while (end < FliWidth && end - from < MaxRun) {
        if (RunLength(after, end, MinRun + 1) > MinRun) break;
        if (before[end] != after[end]) {
            ++end;
            continue;
        }
        int same = 1;
        while (end + same < FliWidth && before[end + same] == after[end + same]) ++same;
        if (same >= MinRun || end + same == FliWidth || end + same - from > MaxRun) break;
        end += same;
    }
    return end;
}

// One line as (skip, size) packets: a non-negative size copies, a negative one repeats.
// A copy shorter than 127 is followed by a skip or by a run of at least 4, and a run covers
// at least 3 pixels, so every packet but the first covers 2 pixels or more: a line takes
// at most 161 packets and its count fits its byte.
int EncodeDeltaLine(const uint8_t* before, const uint8_t* after, Bytes& out) {
    int packets = 0;
    int x = 0;
    while (true) {
        int changed = x;
        while (changed < FliWidth && before[changed] == after[changed]) ++changed;
        if (changed == FliWidth) return packets;
        for (; changed - x > MaxSkip; x += MaxSkip, ++packets) {
            out.push_back(MaxSkip);
            out.push_back(0);
        }
        out.push_back(static_cast<uint8_t>(changed - x));
        ++packets;
        const int run = RunLength(after, changed, MaxRun + 1);
        if (run >= MinRun) {
            out.push_back(static_cast<uint8_t>(-run));
            out.push_back(after[changed]);
            x = changed + run;
            continue;
        }
        const int end = CopyEnd(before, after, changed);
        out.push_back(static_cast<uint8_t>(end - changed));
        out.insert(out.end(), after + changed, after + end);
        x = end;
    }
}

void CheckPixels(const Bytes& pixels) {
    if (pixels.size() != FliPixels) throw std::invalid_argument("an FLI frame is 320 x 200");
}

void Check(const FliFrame& frame) {
    CheckPixels(frame.pixels);
    if (std::any_of(frame.palette.begin(), frame.palette.end(), [](uint8_t v) { return v > 63; }))
        throw std::invalid_argument("FLI colour levels are 0..63");
}

// The smallest of the chunks that turn `before` into `after`.
std::optional<FliChunk> PictureChange(const Bytes& before, const Bytes& after) {
    std::optional<FliChunk> delta = FliLineDelta(before, after);
    if (!delta) return delta;
    if (std::all_of(after.begin(), after.end(), [](uint8_t p) { return p == 0; })) return FliBlack();
    if (delta->data.size() >= FliPixels) return FliCopy(after);
    return delta;
}

Bytes ChangeFrame(const FliFrame& before, const FliFrame& after) {
    std::vector<FliChunk> chunks;
    if (auto colours = FliColourChanges(before.palette, after.palette)) chunks.push_back(*colours);
    if (auto picture = PictureChange(before.pixels, after.pixels)) chunks.push_back(*picture);
    return FliFrameBytes(chunks);
}

} // namespace

std::vector<uint8_t> FliFrameBytes(const std::vector<FliChunk>& chunks) {
    Bytes out(FrameHeaderBytes, 0);
    for (const FliChunk& chunk : chunks) {
        PutDword(out, static_cast<uint32_t>(ChunkHeaderBytes + chunk.data.size()));
        PutWord(out, chunk.type);
        out.insert(out.end(), chunk.data.begin(), chunk.data.end());
    }
    PokeDword(out, 0, static_cast<uint32_t>(out.size()));
    out[4] = static_cast<uint8_t>(FrameMagic);
    out[5] = static_cast<uint8_t>(FrameMagic >> 8);
    out[6] = static_cast<uint8_t>(chunks.size());
    out[7] = static_cast<uint8_t>(chunks.size() >> 8);
    return out;
}

std::vector<uint8_t> FliFileBytes(uint16_t frameCount, uint16_t speed, const std::vector<Bytes>& frames) {
    Bytes out;
    out.reserve(FileHeaderBytes);
    PutDword(out, 0);
    PutWord(out, FileMagic);
    PutWord(out, frameCount);
    PutWord(out, FliWidth);
    PutWord(out, FliHeight);
    PutWord(out, 8); // bits per pixel
    PutWord(out, 0); // flags
    PutWord(out, speed);
    out.resize(FileHeaderBytes, 0);
    for (const Bytes& frame : frames) out.insert(out.end(), frame.begin(), frame.end());
    PokeDword(out, 0, static_cast<uint32_t>(out.size()));
    return out;
}

FliChunk FliColourTable(const FliPalette& palette) {
    FliChunk chunk{TypeColours, {1, 0, 0, 0}}; // one packet: skip 0, count 0 meaning all 256
    chunk.data.insert(chunk.data.end(), palette.begin(), palette.end());
    return chunk;
}

std::optional<FliChunk> FliColourChanges(const FliPalette& previous, const FliPalette& palette) {
    const auto same = [&](int colour) {
        return std::equal(&previous[colour * 3], &previous[colour * 3 + 3], &palette[colour * 3]);
    };
    FliChunk chunk{TypeColours, {0, 0}};
    uint16_t packets = 0;
    int index = 0; // where the reader's running colour index stands
    for (int colour = 0; colour < 256;) {
        if (same(colour)) {
            ++colour;
            continue;
        }
        int end = colour;
        while (end < 256 && !same(end)) ++end;
        chunk.data.push_back(static_cast<uint8_t>(colour - index));
        chunk.data.push_back(static_cast<uint8_t>(end - colour)); // 256 is written as 0
        chunk.data.insert(chunk.data.end(), &palette[colour * 3], &palette[end * 3]);
        ++packets;
        index = colour = end;
    }
    if (packets == 0) return std::nullopt;
    chunk.data[0] = static_cast<uint8_t>(packets);
    chunk.data[1] = static_cast<uint8_t>(packets >> 8);
    return chunk;
}

FliChunk FliByteRun(const std::vector<uint8_t>& pixels) {
    CheckPixels(pixels);
    FliChunk chunk{TypeByteRun, {}};
    for (int y = 0; y < FliHeight; ++y) {
        const size_t countAt = chunk.data.size();
        chunk.data.push_back(0);
        chunk.data[countAt] = static_cast<uint8_t>(EncodeRunLine(&pixels[y * FliWidth], chunk.data));
    }
    return chunk;
}

std::optional<FliChunk> FliLineDelta(const std::vector<uint8_t>& previous, const std::vector<uint8_t>& pixels) {
    CheckPixels(previous);
    CheckPixels(pixels);
    const auto lineDiffers = [&](int y) {
        return !std::equal(&previous[y * FliWidth], &previous[y * FliWidth] + FliWidth, &pixels[y * FliWidth]);
    };
    int first = 0;
    while (first < FliHeight && !lineDiffers(first)) ++first;
    if (first == FliHeight) return std::nullopt;
    int last = FliHeight - 1;
    while (!lineDiffers(last)) --last;
    FliChunk chunk{TypeLineDelta, {}};
    PutWord(chunk.data, static_cast<uint32_t>(first));
    PutWord(chunk.data, static_cast<uint32_t>(last - first + 1));
    for (int y = first; y <= last; ++y) {
        const size_t countAt = chunk.data.size();
        chunk.data.push_back(0);
        const int packets = EncodeDeltaLine(&previous[y * FliWidth], &pixels[y * FliWidth], chunk.data);
        chunk.data[countAt] = static_cast<uint8_t>(packets);
    }
    return chunk;
}

FliChunk FliCopy(const std::vector<uint8_t>& pixels) {
    CheckPixels(pixels);
    return FliChunk{TypeCopy, pixels};
}

FliChunk FliBlack() { return FliChunk{TypeBlack, {}}; }

std::vector<uint8_t> EncodeFli(const std::vector<FliFrame>& frames, uint16_t speed) {
    if (frames.empty()) throw std::invalid_argument("an FLI file has at least one frame");
    if (frames.size() > 0xFFFF) throw std::invalid_argument("an FLI file has at most 65535 frames");
    for (const FliFrame& frame : frames) Check(frame);
    std::vector<Bytes> encoded;
    FliChunk picture = FliByteRun(frames[0].pixels);
    if (picture.data.size() > FliPixels) picture = FliCopy(frames[0].pixels);
    encoded.push_back(FliFrameBytes({FliColourTable(frames[0].palette), picture}));
    for (size_t i = 1; i < frames.size(); ++i) encoded.push_back(ChangeFrame(frames[i - 1], frames[i]));
    encoded.push_back(ChangeFrame(frames.back(), frames.front()));
    return FliFileBytes(static_cast<uint16_t>(frames.size()), speed, encoded);
}
