/*
 * Builds a sample file in memory: the constructor writes the header, each block method appends to
 * the same byte vector, and Finish closes the file and hands the bytes over. Arguments are checked
 * before a block's first byte is written, so a refused block leaves the stream as it was. The
 * order of blocks is up to the caller; nothing here checks that a continuation follows a sound or
 * that repeats are paired.
 */
#include "tools/sounds/Voc.h"

#include <cmath>
#include <stdexcept>

namespace voc {

uint8_t TimeConstantForRate(double rateHz) {
    // The division drops the fraction: 11025 gives 90, hence constant 166, which plays at about
    // 11111 Hz.
    auto divisor = static_cast<long>(1'000'000 / std::lround(rateHz)); // as the game turns a rate into a constant
    if (divisor < 1 || divisor > 256) throw std::runtime_error("rate out of the card's range");
    return static_cast<uint8_t>(256 - divisor);
}

// The divisor runs from 1 to 256, so it is never zero.
double RateForTimeConstant(uint8_t timeConstant) { return 1'000'000.0 / (256 - timeConstant); }

Stream::Stream(bool withFormatBlocks) {
    // These 20 bytes and the three words below make up HeaderBytes, which is also stored as the
    // offset of the first block.
    const std::string id = "Creative Voice File\x1A";
    bytes_.assign(id.begin(), id.end());
    // Version 1.20 knows the block with a format header; 1.10 is enough otherwise.
    uint16_t version = withFormatBlocks ? 0x0114 : 0x010A;
    Put16(static_cast<uint16_t>(HeaderBytes));
    Put16(version);
    // A check word derived from the version: 0x010A gives 0x1129.
    Put16(static_cast<uint16_t>(~version + 0x1234));
}

void Stream::Put16(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
}

void Stream::BlockHeader(BlockType type, uint32_t length) {
    // A longer length would lose its top bits in the three bytes written below, low byte first.
    if (length > MaxBlockLength) throw std::runtime_error("block longer than 24 bits");
    bytes_.push_back(static_cast<uint8_t>(type));
    bytes_.push_back(static_cast<uint8_t>(length & 0xFF));
    bytes_.push_back(static_cast<uint8_t>((length >> 8) & 0xFF));
    bytes_.push_back(static_cast<uint8_t>(length >> 16));
}

void Stream::Sound(uint8_t timeConstant, uint8_t pack, std::span<const uint8_t> data) {
    if (data.empty()) throw std::runtime_error("sound block without samples");
    // The length also counts the time constant and pack bytes.
    BlockHeader(BlockType::Sound, static_cast<uint32_t>(data.size() + 2));
    bytes_.push_back(timeConstant);
    bytes_.push_back(pack);
    bytes_.insert(bytes_.end(), data.begin(), data.end());
}

// Carries neither rate nor pack, only samples.
void Stream::Continuation(std::span<const uint8_t> data) {
    if (data.empty()) throw std::runtime_error("continuation without samples");
    BlockHeader(BlockType::Continuation, static_cast<uint32_t>(data.size()));
    bytes_.insert(bytes_.end(), data.begin(), data.end());
}

void Stream::SoundWithFormat(uint32_t rateHz, uint8_t pack, std::span<const uint8_t> data) {
    if (data.empty()) throw std::runtime_error("sound block without samples");
    // The 12 extra bytes are the rate (4), bits, channels, codec (2) and four zeros.
    BlockHeader(BlockType::SoundWithFormat, static_cast<uint32_t>(data.size() + 12));
    Put16(static_cast<uint16_t>(rateHz & 0xFFFF));
    Put16(static_cast<uint16_t>(rateHz >> 16));
    bytes_.push_back(pack == 0 ? 8 : 4); // bits per sample
    bytes_.push_back(1);                 // channels
    Put16(pack);                         // codec
    bytes_.insert(bytes_.end(), 4, 0);
    bytes_.insert(bytes_.end(), data.begin(), data.end());
}

void Stream::Silence(uint32_t samples, uint8_t timeConstant) {
    if (samples < 1 || samples > 65536) throw std::runtime_error("silence out of range");
    BlockHeader(BlockType::Silence, 3);
    Put16(static_cast<uint16_t>(samples - 1)); // the card is told the stored length + 1
    bytes_.push_back(timeConstant);
}

void Stream::Marker(uint16_t number) {
    BlockHeader(BlockType::Marker, 2);
    Put16(number);
}

void Stream::Text(const std::string& text) {
    BlockHeader(BlockType::Text, static_cast<uint32_t>(text.size() + 1));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
}

void Stream::RepeatStart(uint32_t passes) {
    if (passes > 0xFFFF) throw std::runtime_error("too many repeats");
    BlockHeader(BlockType::RepeatStart, 2);
    // Three passes are stored as 2. The largest count allowed, 65535, becomes 0xFFFE, so it cannot
    // be mistaken for the endless 0xFFFF.
    Put16(static_cast<uint16_t>(passes == 0 ? 0xFFFF : passes - 1));
}

void Stream::RepeatEnd() { BlockHeader(BlockType::RepeatEnd, 0); }

std::vector<uint8_t> Stream::Finish() {
    // The end block is a lone type byte without a length, so BlockHeader is not used.
    bytes_.push_back(static_cast<uint8_t>(BlockType::End));
    // The bytes are moved out, so the stream must not be used afterwards.
    return std::move(bytes_);
}

} // namespace voc
