/*
 * Plays a block stream into one run of 8-bit samples, counting blocks on the way, and can write
 * such samples as a WAV file. PlayBlocks checks that a block lies within the stream and steps past
 * it, then PlayBlock acts on its type. A single Walk carries what outlives a block: the position,
 * the repeat, the packing and the decoder state.
 */
#include "tools/sounds/Play.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "tools/sounds/Adpcm.h"
#include "tools/sounds/Voc.h"

namespace {

struct Walk {
    std::span<const uint8_t> blocks;
    size_t at = 0;
    size_t repeatStart = 0;
    // Passes still to play, the current one included. There is one counter and one start, so a
    // repeat within a repeat would replace the outer one.
    uint32_t repeatLeft = 0;
    uint8_t pack = 0;
    // Runs on from block to block without a reset; continuations need that, and a new sound starts
    // right because Encode4 ends in the reset state.
    adpcm::State adpcm;
    PlayedSound out;
};

uint32_t Read(std::span<const uint8_t> b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
    return v;
}

void SetRate(Walk& w, double rateHz) {
    // Zero means not yet set, so the first block with a rate decides and later ones change
    // nothing.
    if (w.out.rateHz == 0) w.out.rateHz = rateHz;
}

void AddData(Walk& w, std::span<const uint8_t> data, bool continuation) {
    size_t start = w.out.samples.size();
    if (w.pack == 0) w.out.samples.insert(w.out.samples.end(), data.begin(), data.end());
    else if (w.pack == 1) {
        auto decoded = adpcm::Decode4(data, w.adpcm);
        w.out.samples.insert(w.out.samples.end(), decoded.begin(), decoded.end());
        ++w.out.adpcmBlocks;
    } else throw std::runtime_error("packing not previewed");
    // A continuation stretches the piece that is open instead of starting another; its packing is
    // still the one set by the last sound block.
    if (continuation && !w.out.pieces.empty()) w.out.pieces.back().second = w.out.samples.size();
    else w.out.pieces.emplace_back(start, w.out.samples.size());
}

void PlayBlock(Walk& w, uint8_t type, size_t body, uint32_t length) {
    auto data = w.blocks.subspan(body, length);
    switch (static_cast<voc::BlockType>(type)) {
    case voc::BlockType::Sound:
        SetRate(w, voc::RateForTimeConstant(data[0]));
        w.pack = data[1];
        AddData(w, data.subspan(2), false);
        ++w.out.soundBlocks;
        break;
    case voc::BlockType::Continuation:
        AddData(w, data, true);
        ++w.out.continuationBlocks;
        break;
    case voc::BlockType::SoundWithFormat:
        // Goes from the rate in hertz to a time constant, so both kinds of sound block report
        // rates on the same grid: 11025 gives 1000000 / 11025 = 90 and constant 166.
        SetRate(w, voc::RateForTimeConstant(static_cast<uint8_t>(256 - 1'000'000 / (Read(data, 0, 4) & 0xFFFF))));
        w.pack = data[6];
        AddData(w, data.subspan(12), false);
        ++w.out.formatBlocks;
        break;
    case voc::BlockType::Silence:
        SetRate(w, voc::RateForTimeConstant(data[2]));
        // The stored length is one less than the number of samples, so a stored 0 means one
        // sample.
        w.out.samples.insert(w.out.samples.end(), Read(data, 0, 2) + 1, 128);
        ++w.out.silenceBlocks;
        break;
    case voc::BlockType::Text: ++w.out.textBlocks; break;
    case voc::BlockType::Marker: ++w.out.markerBlocks; break;
    case voc::BlockType::RepeatStart: {
        uint32_t count = Read(data, 0, 2);
        // The count gives the extra passes: 2 sets the counter to 3, and the end block jumps back
        // at 2 and at 1 and goes on at 0.
        w.repeatLeft = count == 0xFFFF ? 2 : count + 1;
        w.repeatStart = body + length;
        ++w.out.repeatBlocks;
        break;
    }
    case voc::BlockType::RepeatEnd:
        if (--w.repeatLeft > 0) w.at = w.repeatStart;
        break;
    default: break;
    }
}

} // namespace

PlayedSound PlayBlocks(std::span<const uint8_t> blocks) {
    Walk w;
    w.blocks = blocks;
    // A type of 0 ends the stream, as does running out of bytes exactly at a block boundary.
    while (w.at < blocks.size() && blocks[w.at] != 0) {
        if (w.at + 4 > blocks.size()) throw std::runtime_error("block header past the end");
        uint32_t length = Read(blocks, w.at + 1, 3);
        size_t body = w.at + 4;
        if (body + length > blocks.size()) throw std::runtime_error("block past the end");
        uint8_t type = blocks[w.at];
        // Has to come before PlayBlock: the end of a repeat overwrites the position, and advancing
        // afterwards would undo the jump.
        w.at = body + length;
        PlayBlock(w, type, body, length);
    }
    return w.out;
}

void WriteWav(const std::string& path, const std::vector<uint8_t>& samples, double rateHz) {
    std::ofstream out(path, std::ios::binary);
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    auto rate = static_cast<uint32_t>(std::lround(rateHz));
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header adds 36 to the data.
    out.write("RIFF", 4), put(36 + dataBytes, 4), out.write("WAVEfmt ", 8);
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    out.write("data", 4), put(dataBytes, 4);
    // Widens to signed 16 bits: 128 becomes 0, 0 becomes -32768 and 255 becomes 32512.
    for (uint8_t s : samples) put(static_cast<uint16_t>((s - 128) * 256), 2);
    // A stream's failure sticks, so this one check covers opening the file as well as the writes
    // above.
    if (!out) throw std::runtime_error("cannot write " + path);
}
