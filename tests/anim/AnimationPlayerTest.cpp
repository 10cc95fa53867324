/*
 * Plays FLI files, made by the writer or by hand, through the animation player and compares the
 * whole screen and its colours with what the frames should give. Each case boots a fresh machine,
 * sets mode 0x13 and only then writes anim.fli and plays it, so nothing carries over from the case
 * before. A play that fails shows up as a run-time error code: 100 is the disk read error of a
 * file that ends too soon, 0 a quiet end.
 */
#include <functional>

#include "AnimationFixture.h"
#include "anim/FrameDecoder.h"
#include "frame/Frame.h"
#include "platform/Heap.h"
#include "platform/Pit.h"

namespace {

using AnimationPlayerTest = AnimationTest;

// Walks the chunks of the frame that starts at frameAt. Bytes 6 and 7 of the frame header hold the
// chunk count. Each chunk begins with its size, which includes its own header, so adding the size
// leads to the next chunk; the type follows at offset 4. Nothing is checked against the file's
// end, so the file must be well formed.
std::vector<uint16_t> ChunkTypes(const std::vector<uint8_t>& file, size_t frameAt) {
    std::vector<uint16_t> types;
    size_t at = frameAt + FrameHeaderBytes;
    for (int i = 0; i < (file[frameAt + 6] | (file[frameAt + 7] << 8)); ++i) {
        types.push_back(static_cast<uint16_t>(file[at + 4] | (file[at + 5] << 8)));
        at += file[at] | (file[at + 1] << 8) | (file[at + 2] << 16);
    }
    return types;
}

TEST_F(AnimationPlayerTest, WriterFramesShowChunkByChunk) {
    // Each frame differs from the one before in one way, which makes the writer choose another
    // chunk: changed lines give 12, changed colours 11, a blank picture 13, scattered pixels 16,
    // and an equal frame no chunk at all.
    std::vector<FliFrame> frames{NumberedFrame(1)};
    frames.push_back(frames.back());
    for (int x = 0; x < 640; ++x) frames.back().pixels[100 * 320 + x] = static_cast<uint8_t>(x * 3);
    frames.push_back(frames.back());
    frames.back().palette[5 * 3] = 63;
    frames.back().palette[6 * 3 + 2] = 0;
    frames.back().palette[255 * 3 + 1] = 9;
    frames.push_back(FliFrame{.palette = frames.back().palette});
    frames.push_back(frames.back());
    // Scattered values hold too few runs for packing to gain anything, so the writer has to store
    // a plain copy.
    for (size_t i = 0; i < FliPixels; ++i) frames.back().pixels[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    frames.push_back(frames.back());

    const std::vector<uint8_t> file = EncodeFli(frames, 5);
    const std::vector<size_t> at = FrameOffsets(file);
    // Six frames, the closing frame and the end of the file make eight offsets.
    ASSERT_EQ(at.size(), frames.size() + 2);
    ASSERT_EQ(at.back(), file.size());
    const std::vector<std::vector<uint16_t>> types{{11, 15}, {12}, {11}, {13}, {16}, {}};
    for (size_t n = 0; n < types.size(); ++n) EXPECT_EQ(ChunkTypes(file, at[n]), types[n]) << "frame " << n + 1;
    const std::vector<uint8_t> oneColourPacket{1, 0, 0, 0}; // skip 0, count 0: all 256 colours
    // 22 is the 16-byte frame header plus the 6-byte chunk header. The data starts with the packet
    // count as a word, here 1, and the packet's skip and count follow.
    EXPECT_EQ(std::vector<uint8_t>(&file[at[0] + 22], &file[at[0] + 26]), oneColourPacket);
    EXPECT_EQ(file[at[1] + 22] | (file[at[1] + 23] << 8), 100); // the delta's first line
    EXPECT_EQ(file[at[1] + 24] | (file[at[1] + 25] << 8), 2);   // and its number of lines
    EXPECT_EQ(file[at[5]], FrameHeaderBytes);                   // an empty frame

    // Each n plays the file again from its start, because a frame holds only the changes to the
    // one before.
    for (size_t n = 1; n <= frames.size(); ++n)
        EXPECT_TRUE(ShownAfterFrame(file, n) == ShownBy(frames[n - 1])) << "frame " << n;
    // The closing frame leads from the last picture back to the first, so that a looping play can
    // go on with frame 2.
    EXPECT_TRUE(ShownAfterFrame(file, frames.size() + 1) == ShownBy(frames[0])) << "the closing frame";
}

TEST_F(AnimationPlayerTest, HandMadeChunks) {
    using Edit = std::function<void(ScreenShown&)>;
    // The chunks form the second frame of a file whose first is a full base picture; expect makes
    // the same change to a copy of that base.
    struct Case {
        const char* what;
        std::vector<FliChunk> chunks;
        Edit expect;
    };
    // Two packets: skip 3 and set 2 colours, which are 3 and 4, then skip 249 from colour 5 to 254
    // and set 10, of which the last eight wrap round to colours 0 to 7.
    std::vector<uint8_t> colours{2, 0, 3, 2};
    for (int i = 0; i < 6; ++i) colours.push_back(static_cast<uint8_t>(10 + i));
    colours.insert(colours.end(), {249, 10});
    for (int i = 0; i < 30; ++i) colours.push_back(static_cast<uint8_t>(30 + i));
    std::vector<uint8_t> byteRun{2, 3, 7, 0xFE, 1, 2};
    byteRun.resize(byteRun.size() + 199, 0);
    // The last two cases end in a chunk 13, which blanks the screen and so tells whether the
    // player went on past the chunk before it.
    const std::vector<Case> cases{
        {"colour packets step on and wrap round",
         {{11, colours}},
         [](ScreenShown& s) {
             // The order matters: the wrapped packet covers colours 3 and 4 again, so its values
             // must be written last, as in the file.
             for (int i = 0; i < 6; ++i) s.dac[9 + i] = static_cast<uint8_t>(10 + i);
             for (int i = 0; i < 30; ++i) s.dac[(254 * 3 + i) % 768] = static_cast<uint8_t>(30 + i);
         }},
        {"a delta repeats for a negative size and copies for a positive one",
         {{12, {10, 0, 1, 0, 2, 5, 0xFD, 9, 2, 2, 1, 2}}},
         [](ScreenShown& s) {
             for (int x : {5, 6, 7}) s.pixels[3200 + x] = 9;
             s.pixels[3210] = 1;
             s.pixels[3211] = 2;
         }},
        {"a byte run repeats for a positive size and copies for a negative one",
         {{15, byteRun}},
         [](ScreenShown& s) {
             for (uint8_t x : {0, 1, 2}) s.pixels[x] = 7;
             s.pixels[3] = 1;
             s.pixels[4] = 2;
         }},
        {"an unknown chunk is passed over by its size",
         {{18, {1, 2, 3, 4, 5}}, {13, {}}},
         [](ScreenShown& s) { std::fill(s.pixels.begin(), s.pixels.end(), 0); }},
        {"a chunk that runs past the frame's data ends the frame",
         {{16, std::vector<uint8_t>(100, 1)}, {13, {}}},
         [](ScreenShown&) {}},
    };
    const FliFrame base = NumberedFrame(4);
    for (const Case& c : cases) {
        Boot(MachineSettings{});
        BiosSetVideoMode(0x13);
        WriteAnimation(FliFileBytes(
            1, 0, {FliFrameBytes({FliColourTable(base.palette), FliCopy(base.pixels)}), FliFrameBytes(c.chunks)}));
        // Stop frame 1 still makes one step, so the frame under test is the one left on the
        // screen.
        PlayAnimation("anim.fli", 0, 1, 0, 0);
        ScreenShown expected = ShownBy(base);
        c.expect(expected);
        EXPECT_TRUE(CurrentScreen() == expected) << c.what;
    }
}

TEST_F(AnimationPlayerTest, FrameTooBigForTheBufferEndsThePlayQuietly) {
    const FliFrame first = NumberedFrame(1);
    const std::vector<uint8_t> frame1 = FliFrameBytes({FliColourTable(first.palette), FliByteRun(first.pixels)});
    // One size is a byte more than header and buffer hold together; the other is less than the
    // header alone.
    for (const uint32_t size : {uint32_t{FrameHeaderBytes + FrameBufferBytes + 1}, uint32_t{8}}) {
        Boot(MachineSettings{});
        BiosSetVideoMode(0x13);
        // The bytes are all there whatever size the header names, so the play cannot end with a
        // read error instead.
        std::vector<uint8_t> frame2(FrameHeaderBytes + FrameBufferBytes + 1, 0);
        for (int i = 0; i < 4; ++i) frame2[i] = static_cast<uint8_t>(size >> (8 * i));
        frame2[16] = 0xFF; // would be read as a chunk if the frame were taken
        WriteAnimation(FliFileBytes(1, 5, {frame1, frame2}));
        // Stop frame 0 asks for a looping play and no key comes, so only the refused frame can end
        // it.
        EXPECT_EQ(PlayStopping(0, 0), 0) << size;
        EXPECT_TRUE(CurrentScreen() == ShownBy(first)) << size;
    }
}

TEST_F(AnimationPlayerTest, NothingIsShownWithoutWhatThePlayerNeeds) {
    struct Case {
        const char* what;
        MachineSettings settings;
        uint16_t magic;
        const char* name;
        void (*prepare)();
    };
    const Case cases[] = {
        {"a missing file", {}, FliMagic, "other.fli", nullptr},
        {"a wrong magic", {}, 0xAF12, "anim.fli", nullptr},
        {"a monochrome VGA", {.displayCode = 7}, FliMagic, "anim.fli", nullptr},
        {"no display combination service", {.displayCode = -1}, FliMagic, "anim.fli", nullptr},
        {"too little memory", {.heapKb = 63}, FliMagic, "anim.fli", nullptr},
        // Enough in all, but in no one block: no run-time error either.
        {"a broken-up heap",
         {.heapKb = 128},
         FliMagic,
         "anim.fli",
         [] {
             // Two blocks of 60000 leave about 11000 bytes of the 128 KB. Freeing the first makes
             // about 71000 in all, but no piece larger than 60000.
             const FarPtr first = GetMem(60000);
             GetMem(60000);
             FreeMem(first, 60000);
         }},
    };
    for (const Case& c : cases) {
        Boot(c.settings);
        BiosSetVideoMode(0x13);
        std::vector<uint8_t> file = EncodeFli(NumberedFrames(2), 5);
        // Bytes 4 and 5 of the file header hold the magic, low byte first.
        file[4] = static_cast<uint8_t>(c.magic);
        file[5] = static_cast<uint8_t>(c.magic >> 8);
        WriteAnimation(file);
        if (c.prepare) c.prepare();
        const ScreenShown before = CurrentScreen();
        // Measured after prepare, so that the blocks it keeps are not counted against the player.
        const uint32_t freeBefore = MemAvail();
        int error = 0;
        try {
            PlayAnimation(c.name, 0, 1, 0, 0);
        } catch (const HaltSignal&) { error = Runtime.exitCode; }
        EXPECT_EQ(error, 0) << c.what;
        EXPECT_TRUE(CurrentScreen() == before) << c.what;
        // Preparing the fine timer would have set mode 2.
        EXPECT_EQ(Pit.mode, 3) << c.what << ": the timer is left alone";
        EXPECT_EQ(MemAvail(), freeBefore) << c.what;
        // A failed open must leave no error pending and file checking on, or the caller's next
        // file access would suffer for it.
        EXPECT_EQ(IOResult(), 0) << c.what;
        EXPECT_TRUE(Files.ioChecking) << c.what;
    }
}

// The function given to RunProgram captures nothing, so each case hands over its stop frame here
// before the run.
int16_t StopFrame = 0;

TEST_F(AnimationPlayerTest, FileEndingEarlyStopsWithTheRunTimeErrorReport) {
    struct Case {
        const char* what;
        size_t keep; // bytes of the file kept; 0: all
        int16_t stopFrame;
    };
    const std::vector<uint8_t> file = EncodeFli(NumberedFrames(3), 0);
    const std::vector<size_t> at = FrameOffsets(file);
    // The cuts fall inside the file header, inside frame 2's header, and one byte before the end
    // of frame 2's data. The last case keeps the whole file but asks for more frames than it has.
    const Case cases[] = {
        {"a short file header", 100, 0},
        {"a frame header cut short", at[1] + 10, 0},
        {"frame data cut short", at[2] - 1, 0},
        {"a single play past the closing frame", 0, 10},
    };
    for (const Case& c : cases) {
        Boot(MachineSettings{});
        BiosSetVideoMode(0x13);
        WriteAnimation(
            std::vector<uint8_t>(file.begin(), file.begin() + static_cast<long>(c.keep ? c.keep : file.size())));
        StopFrame = c.stopFrame;
        testing::internal::CaptureStdout();
        const int code = RunProgram([] {
            ErrorReportStartup();
            PlayAnimation("anim.fli", 0, StopFrame, 0, 0);
        });
        EXPECT_EQ(code, 100) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Error (100) found: Disk read error\nRuntime error 100 at 0000:0000.\n")
            << c.what;
    }
}

} // namespace
