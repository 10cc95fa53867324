// Writer of sample files: the 26-byte header and the block stream that the game loads.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace voc {

enum class BlockType : uint8_t {
    End = 0,
    Sound = 1,
    Continuation = 2,
    Silence = 3,
    Marker = 4,
    Text = 5,
    RepeatStart = 6,
    RepeatEnd = 7,
    SoundWithFormat = 9,
};

constexpr size_t HeaderBytes = 26;
constexpr uint32_t MaxBlockLength = 0xFFFFFF;

// The rate the card really plays for a time constant, and the constant nearest a rate.
uint8_t TimeConstantForRate(double rateHz);
double RateForTimeConstant(uint8_t timeConstant);

class Stream {
  public:
    explicit Stream(bool withFormatBlocks);
    void Sound(uint8_t timeConstant, uint8_t pack, std::span<const uint8_t> data);
    void Continuation(std::span<const uint8_t> data);
    void SoundWithFormat(uint32_t rateHz, uint8_t pack, std::span<const uint8_t> data);
    // Silence of `samples` sample periods (at least 1) at the time constant's rate.
    void Silence(uint32_t samples, uint8_t timeConstant);
    void Marker(uint16_t number);
    void Text(const std::string& text);
    // The blocks up to the matching RepeatEnd play `passes` times (0 means without end).
    void RepeatStart(uint32_t passes);
    void RepeatEnd();
    // Appends the end block and gives the whole file.
    std::vector<uint8_t> Finish();

  private:
    void BlockHeader(BlockType type, uint32_t length);
    void Put16(uint16_t v);
    std::vector<uint8_t> bytes_;
};

} // namespace voc
