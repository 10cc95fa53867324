/*
 * Encodes frame lists with EncodeFli and checks that they decode to the same pictures. The frames
 * go both through ffmpeg, where it is installed, and through the game's own player, so a
 * misreading shared by our writer and player would still show. VariedFrames supplies mixed content
 * for that comparison, while Noise supplies pixels that hardly compress, for the test of the
 * player's buffer. The last test covers input that must be refused.
 */
#include "fli/FliWriter.h"

#include <cstdlib>
#include <stdexcept>

#include "anim/AnimationFixture.h"

namespace {

using FliWriterTest = AnimationTest;

std::vector<uint8_t> Noise(uint32_t seed) {
    std::vector<uint8_t> pixels(FliPixels);
    for (uint8_t& p : pixels) {
        // Unsigned arithmetic wraps, so a seed gives the same pixels on every run. The byte is
        // taken from bits 23 to 30 because the low bits of such a generator repeat after short
        // periods.
        seed = seed * 1103515245u + 12345u;
        p = static_cast<uint8_t>(seed >> 23);
    }
    return pixels;
}

// Byte runs, a moving box, a lone change far right on its line, colour changes, black,
// noise and a frame like the one before.
std::vector<FliFrame> VariedFrames() {
    std::vector<FliFrame> frames(1);
    for (int y = 0; y < FliHeight; ++y)
        for (int x = 0; x < FliWidth; ++x) frames[0].pixels[y * FliWidth + x] = static_cast<uint8_t>(x / 8 + y / 8);
    for (size_t i = 0; i < 768; ++i) frames[0].palette[i] = static_cast<uint8_t>((i * 5 / 3) & 0x3F);
    for (int step = 0; step < 3; ++step) {
        frames.push_back(frames.back());
        // Taken after the push, which may move the whole vector. The new frame starts as a copy of
        // the last one, so earlier boxes and dots stay: the box covers columns 60..99, then
        // 80..119, then 100..139.
        FliFrame& f = frames.back();
        for (int y = 50; y < 80; ++y)
            for (int x = 60 + step * 20; x < 100 + step * 20; ++x) f.pixels[y * FliWidth + x] = x == y ? 7 : 200;
        f.pixels[150 * FliWidth + 310 - step] = static_cast<uint8_t>(9 + step);
        for (int x = 0; x < FliWidth; x += 2 + step) f.pixels[120 * FliWidth + x] = static_cast<uint8_t>(x);
        for (int c = 10 + step; c < 20; ++c) f.palette[c * 3 + 1] = static_cast<uint8_t>(c + step);
        f.palette[255 * 3] = static_cast<uint8_t>(step);
    }
    // Pixels are left at their default while the palette carries over, so only the picture changes
    // here.
    frames.push_back(FliFrame{.palette = frames.back().palette});
    // The palette goes back to that of the second frame, so colours and pixels change together.
    frames.push_back(FliFrame{.pixels = Noise(1), .palette = frames[1].palette});
    frames.push_back(frames.back());
    return frames;
}

bool HasFfmpeg() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

TEST_F(FliWriterTest, PeerDecoderSeesTheFramesOurPlayerShows) {
    if (!HasFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    const std::vector<FliFrame> frames = VariedFrames();
    const std::vector<uint8_t> file = EncodeFli(frames, 5);
    const auto fli = folder / "peer.fli";
    const auto raw = folder / "peer.raw";
    WriteBytes(fli, file);
    // Passthrough keeps ffmpeg from repeating or dropping frames to suit a frame rate, which would
    // upset the frame count checked below.
    const std::string command = "ffmpeg -v error -nostdin -y -i '" + fli.string() +
                                "' -f rawvideo -pix_fmt pal8 -fps_mode passthrough '" + raw.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<uint8_t> decoded = ReadBytes(raw);
    constexpr size_t PeerFrameBytes = FliPixels + 1024; // indexes, then 256 colours of 4 bytes
    // One frame more than was given: the file ends with a closing frame that leads back to the
    // first.
    ASSERT_EQ(decoded.size(), (frames.size() + 1) * PeerFrameBytes);

    for (size_t n = 0; n <= frames.size(); ++n) {
        const uint8_t* peer = &decoded[n * PeerFrameBytes];
        ScreenShown seen{std::vector<uint8_t>(peer, peer + FliPixels), {}};
        for (int colour = 0; colour < 256; ++colour) {
            const uint8_t* bgra = peer + FliPixels + colour * 4;
            // The peer stores blue, green, red with 8 bits each. Reversing the order and dropping
            // two bits gives DAC values, so 255 becomes 63.
            for (int c = 0; c < 3; ++c) seen.dac[colour * 3 + c] = static_cast<uint8_t>(bgra[2 - c] >> 2);
        }
        const FliFrame& source = frames[n < frames.size() ? n : 0]; // the closing frame is the first
        EXPECT_TRUE(seen == ShownBy(source)) << "peer, frame " << n + 1;
        EXPECT_TRUE(ShownAfterFrame(file, n + 1) == seen) << "ours, frame " << n + 1;
    }
}

TEST_F(FliWriterTest, EveryFrameFitsThePlayersBuffer) {
    // Different seeds, so the second frame cannot be stored cheaply as a small change from the
    // first.
    std::vector<FliFrame> frames{FliFrame{.pixels = Noise(7)}, FliFrame{.pixels = Noise(8)}};
    for (FliFrame& f : frames)
        for (size_t i = 0; i < 768; ++i) f.palette[i] = static_cast<uint8_t>((i + f.pixels[i]) & 0x3F);
    const std::vector<uint8_t> file = EncodeFli(frames, 1);
    const std::vector<size_t> at = FrameOffsets(file);
    // Two frames and the closing one make three, and a fourth offset marks where the last ends.
    ASSERT_EQ(at.size(), 4u);
    for (size_t n = 0; n + 1 < at.size(); ++n) EXPECT_LE(at[n + 1] - at[n], FrameHeaderBytes + FrameBufferBytes) << n;
    EXPECT_TRUE(ShownAfterFrame(file, 1) == ShownBy(frames[0])) << "noise is copied, not run";
}

TEST_F(FliWriterTest, RefusesWhatAnFliCannotHold) {
    FliFrame tooSmall;
    tooSmall.pixels.resize(FliPixels - 1);
    FliFrame tooBright;
    tooBright.palette[7] = 64;
    for (const auto& frames :
         {std::vector<FliFrame>{}, std::vector<FliFrame>{tooSmall}, std::vector<FliFrame>{FliFrame{}, tooBright}}) {
        // The list with the 64 in its palette starts with a valid frame, so checking the first
        // frame alone would not be enough. The size printed, 0, 1 or 2, tells which case failed.
        EXPECT_THROW(EncodeFli(frames, 5), std::invalid_argument) << frames.size();
    }
}

} // namespace
