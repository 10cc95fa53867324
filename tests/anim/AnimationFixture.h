// A machine in the 320 x 200 graphics mode, FLI files made by the writer, and a watch on
// which frame the screen shows when.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Fixture.h"
#include "anim/AnimationPlayer.h"
#include "fli/FliWriter.h"
#include "platform/Bios.h"
#include "platform/Memory.h"
#include "platform/Runtime.h"
#include "platform/Vga.h"

// One FineTime unit: 1/256 of the 65536 timer clocks of a tick.
constexpr double FineUnitNs = 65536.0 * 1e9 / 1193182.0 / 256.0;

struct ScreenShown {
    std::vector<uint8_t> pixels;
    std::array<uint8_t, 768> dac{};
    bool operator==(const ScreenShown&) const = default;
};

inline ScreenShown CurrentScreen() {
    const uint8_t* screen = MemoryAt(VgaWindowLinear);
    return ScreenShown{std::vector<uint8_t>(screen, screen + ScreenBytes), Vga.dac};
}

inline ScreenShown ShownBy(const FliFrame& frame) { return ScreenShown{frame.pixels, frame.palette}; }

// A frame whose first pixel tells it apart: `id` there, a pattern of its own elsewhere.
inline FliFrame NumberedFrame(uint8_t id) {
    FliFrame frame;
    for (size_t i = 0; i < FliPixels; ++i) frame.pixels[i] = static_cast<uint8_t>((i / 640 + id * 7) & 0x3F);
    frame.pixels[0] = id;
    for (size_t i = 0; i < frame.palette.size(); ++i) frame.palette[i] = static_cast<uint8_t>((i + id) & 0x3F);
    return frame;
}

inline std::vector<FliFrame> NumberedFrames(int count) {
    std::vector<FliFrame> frames;
    for (int id = 1; id <= count; ++id) frames.push_back(NumberedFrame(static_cast<uint8_t>(id)));
    return frames;
}

// Where each frame of a file starts, and the end of the last.
inline std::vector<size_t> FrameOffsets(const std::vector<uint8_t>& file) {
    std::vector<size_t> offsets{FliHeaderBytes};
    while (offsets.back() + FrameHeaderBytes <= file.size()) {
        const size_t at = offsets.back();
        offsets.push_back(at + (file[at] | (file[at + 1] << 8) | (file[at + 2] << 16)));
    }
    return offsets;
}

// The screen's first pixel as it changes, sampled every 100 us of machine time.
struct FrameSeen {
    int64_t timeNs = 0;
    uint8_t id = 0;
};

inline std::vector<FrameSeen> FramesSeen;

inline void SampleScreen(uint64_t) {
    const uint8_t id = PeekByte(VgaWindowLinear);
    if (FramesSeen.empty() || FramesSeen.back().id != id) FramesSeen.push_back({MachineTimeNs(), id});
    Schedule(MachineTimeNs() + 100 * NsPerUs, SampleScreen, 0);
}

class AnimationTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        BiosSetVideoMode(0x13);
        FramesSeen.clear();
    }
    void WriteAnimation(const std::vector<uint8_t>& bytes, const std::string& name = "anim.fli") {
        WriteBytes(folder / "data" / name, bytes);
    }
    void WatchScreen() {
        FramesSeen.clear();
        SampleScreen(0);
    }
    // Plays and reports the run-time error that stopped the play, or 0.
    int PlayStopping(int16_t skipFrames, int16_t stopFrame, int16_t speed = -1) {
        try {
            AnimationPlayer player;
            if (!player.Init()) return -1;
            if (speed >= 0) player.SetSpeed(speed);
            player.Play("anim.fli", skipFrames, stopFrame, 0, 0);
            player.Done();
        } catch (const HaltSignal&) { return Runtime.exitCode; }
        return 0;
    }
    // What the screen shows once the player has shown frames 1 to n of the file: the file
    // is cut after frame n, so that the play stops there with a read error.
    ScreenShown ShownAfterFrame(const std::vector<uint8_t>& file, size_t n) {
        Boot(MachineSettings{});
        BiosSetVideoMode(0x13);
        const std::vector<size_t> offsets = FrameOffsets(file);
        WriteAnimation(std::vector<uint8_t>(file.begin(), file.begin() + static_cast<long>(offsets[n])));
        EXPECT_EQ(PlayStopping(0, 32767, 0), 100) << "frame " << n;
        return CurrentScreen();
    }
};
