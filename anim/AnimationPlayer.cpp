#include "anim/AnimationPlayer.h"

#include "anim/FrameDecoder.h"
#include "platform/Bios.h"
#include "platform/Cpu.h"
#include "platform/Heap.h"
#include "platform/Machine.h"
#include "platform/Pit.h"
#include "platform/PortBus.h"
#include "platform/Runtime.h"

namespace {

constexpr uint16_t ClassicFlags = 0xF000; // bits 12-15: always set on an 8086
constexpr FineTime FineTimePerDay = static_cast<FineTime>(TicksPerDay * 256);

uint16_t LittleWord(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

uint32_t LittleDword(const uint8_t* bytes) { return LittleWord(bytes) | (uint32_t{LittleWord(bytes + 2)} << 16); }

// The tick count restarts at midnight; a wait that spans it is measured as if it went on.
void WaitPast(FineTime start, int16_t delay) {
    const FineTime deadline = start + delay;
    while (true) {
        FineTime now = ReadFineTime();
        if (start - now > FineTimePerDay / 2) now += FineTimePerDay;
        if (now > deadline) return;
    }
}

} // namespace

bool CpuIs286OrLater() {
    WriteFlags(static_cast<uint16_t>(ReadFlags() & ~ClassicFlags));
    return (ReadFlags() & ClassicFlags) != ClassicFlags;
}

bool VgaPresent() {
    Registers r;
    r.ax = 0x1A00;
    r.bx = 0x10;
    VideoBios(r);
    return r.bl() == 8; // VGA with analog colour display
}

void PrepareFineTimer() {
    PortOut(PitControlPort, 0x34); // channel 0, low then high byte, mode 2
    PortOut(PitChannel0Port, 0x00);
    PortOut(PitChannel0Port, 0x00);
}

FineTime ReadFineTime() {
    const uint32_t ticks = BiosGetTickCount();
    PortOut(PitControlPort, 0x00);
    PortOut(PitControlPort, 0x01); // no effect: the first latch is still unread
    PortIn(PitChannel0Port);
    const uint8_t high = PortIn(PitChannel0Port);
    return static_cast<FineTime>((ticks & 0xFFFFFF) * 256 + ((256 - high) & 0xFF));
}

void PlayAnimation(const std::string& name, int16_t skipFrames, int16_t stopFrame, int16_t pauseFrame,
                   uint16_t pauseMs) {
    if (!CpuIs286OrLater() || !VgaPresent()) return;
    AnimationPlayer player;
    if (!player.Init()) return;
    player.Play(name, skipFrames, stopFrame, pauseFrame, pauseMs);
    player.Done();
}

bool AnimationPlayer::Init() {
    // The largest free block, not the total: a heap too broken up for the buffer shows no
    // animation rather than stopping the program.
    if (MaxAvail() < FrameBufferBytes) return false;
    frameBuffer = GetMem(FrameBufferBytes);
    UseFileSpeed();
    return true;
}

void AnimationPlayer::Done() {
    FreeMem(frameBuffer, FrameBufferBytes);
    frameBuffer = Nil;
}

void AnimationPlayer::SetSpeed(int16_t n) { frameDelay = static_cast<int16_t>(n * FineTimePerSpeedUnit); }

void AnimationPlayer::UseFileSpeed() { frameDelay = -1; }

// Refuses a frame whose data would not fit the buffer, or that is shorter than its header.
bool AnimationPlayer::ReadFrameHeader() {
    uint8_t bytes[FrameHeaderBytes];
    BlockRead(file, bytes, FrameHeaderBytes);
    header.size = LittleDword(bytes);
    header.magic = LittleWord(bytes + 4);
    header.chunks = LittleWord(bytes + 6);
    const int64_t size = int64_t{header.size} - FrameHeaderBytes;
    if (size < 0 || size > FrameBufferBytes) return false;
    dataSize = static_cast<int32_t>(size);
    return true;
}

void AnimationPlayer::ShowFrameData() {
    const auto size = static_cast<uint16_t>(dataSize);
    BlockRead(file, frameBuffer, size);
    DecodeFrame(frameBuffer, size, header.chunks);
}

// The frame's time includes reading and decoding it.
bool AnimationPlayer::TimedStep(uint16_t& k, int16_t pauseFrame, uint16_t pauseMs) {
    const FineTime start = ReadFineTime();
    if (!ReadFrameHeader()) return false;
    if (dataSize != 0) ShowFrameData();
    if (pauseFrame == 0 || int32_t{k} == int32_t{pauseFrame}) Delay(pauseMs);
    WaitPast(start, frameDelay);
    k = static_cast<uint16_t>(k + 1);
    return true;
}

// Frame 1, or frames 1 to skipFrames + 1 of a single play, without waiting.
bool AnimationPlayer::ShowFirstFrames(int16_t skipFrames, int16_t stopFrame) {
    if (skipFrames == 0 || stopFrame == 0) {
        if (!ReadFrameHeader()) return false;
        loopStart = FliHeaderBytes + static_cast<int32_t>(header.size);
        ShowFrameData();
        return true;
    }
    for (int32_t i = 0; i <= skipFrames; ++i) {
        if (!ReadFrameHeader()) return false;
        ShowFrameData();
    }
    return true;
}

// From frame 2 to the closing frame and again, until a key is waiting.
void AnimationPlayer::LoopingPlay(int16_t skipFrames, int16_t pauseFrame, uint16_t pauseMs) {
    do {
        auto k = static_cast<uint16_t>(skipFrames + 1);
        do {
            if (!TimedStep(k, pauseFrame, pauseMs)) return;
        } while (!(k > frameCount || KeyPressed()));
        Seek(file, loopStart);
    } while (!KeyPressed());
}

void AnimationPlayer::SinglePlay(int16_t skipFrames, int16_t stopFrame, int16_t pauseFrame, uint16_t pauseMs) {
    auto k = static_cast<uint16_t>(skipFrames + 1);
    do {
        if (!TimedStep(k, pauseFrame, pauseMs)) return;
    } while (!(int32_t{k} >= int32_t{stopFrame} || KeyPressed()));
}

// The key that ends the play is only tested, never read: it stays for the caller.
void AnimationPlayer::Play(const std::string& name, int16_t skipFrames, int16_t stopFrame, int16_t pauseFrame,
                           uint16_t pauseMs) {
    Assign(file, name);
    SetIoChecking(false);
    Reset(file, 1);
    SetIoChecking(true);
    if (IOResult() != 0) return;
    uint8_t fileHeader[FliHeaderBytes];
    BlockRead(file, fileHeader, FliHeaderBytes);
    if (LittleWord(fileHeader + 4) == FliMagic) {
        frameCount = LittleWord(fileHeader + 6);
        const uint16_t speed = LittleWord(fileHeader + 16);
        if (frameDelay == -1) frameDelay = static_cast<int16_t>(speed * FineTimePerSpeedUnit);
        PrepareFineTimer();
        if (ShowFirstFrames(skipFrames, stopFrame)) {
            if (stopFrame == 0) LoopingPlay(skipFrames, pauseFrame, pauseMs);
            else SinglePlay(skipFrames, stopFrame, pauseFrame, pauseMs);
        }
    }
    Close(file);
}
