// The FLI player of the intro. It reads the file one frame at a time into one buffer,
// decodes each frame straight onto the screen and into the DAC, and paces the frames with
// a clock finer than the 55 ms tick.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Files.h"
#include "platform/Memory.h"

// 1/256 of a clock tick (about 214.6 us).
using FineTime = int32_t;

constexpr uint16_t FliMagic = 0xAF11;
constexpr uint16_t FliHeaderBytes = 128;
constexpr uint16_t FrameHeaderBytes = 16;
constexpr uint16_t FrameBufferBytes = 65528;
constexpr int16_t FineTimePerSpeedUnit = 65; // one 1/70 s of the file's speed

// stopFrame 0 loops until a key is waiting; otherwise the play stops when the frame
// counter reaches stopFrame. pauseMs is waited in the timed step that starts with the
// counter at pauseFrame, or in every step when pauseFrame is 0.
void PlayAnimation(const std::string& name, int16_t skipFrames, int16_t stopFrame, int16_t pauseFrame,
                   uint16_t pauseMs);

bool CpuIs286OrLater();
bool VgaPresent();
// Timer channel 0 in mode 2: its count runs down once per clock tick.
void PrepareFineTimer();
FineTime ReadFineTime();

struct FrameHeader {
    uint32_t size = 0; // with this header
    uint16_t magic = 0;
    uint16_t chunks = 0;
};

class AnimationPlayer {
  public:
    // Fails (the player is not usable) when no block of the frame buffer's size is free.
    bool Init();

    virtual void Done();              // releases the frame buffer
    virtual void SetSpeed(int16_t n); // n in 1/70 s per frame
    virtual void UseFileSpeed();
    virtual void Play(const std::string& name, int16_t skipFrames, int16_t stopFrame, int16_t pauseFrame,
                      uint16_t pauseMs);
    virtual ~AnimationPlayer() = default;

  private:
    bool ReadFrameHeader();
    void ShowFrameData();
    bool TimedStep(uint16_t& k, int16_t pauseFrame, uint16_t pauseMs);
    bool ShowFirstFrames(int16_t skipFrames, int16_t stopFrame);
    void LoopingPlay(int16_t skipFrames, int16_t pauseFrame, uint16_t pauseMs);
    void SinglePlay(int16_t skipFrames, int16_t stopFrame, int16_t pauseFrame, uint16_t pauseMs);

    FarPtr frameBuffer = Nil;
    int16_t frameDelay = -1; // FineTime units per frame; -1: the file's speed
    FileVar file;
    FrameHeader header;
    int32_t dataSize = 0;
    uint16_t frameCount = 0;
    int32_t loopStart = 0;
};
