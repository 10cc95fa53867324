/*
 * Plays a sample by walking its blocks and feeding their sound to the card by DMA. PlaySample
 * resets the walk and calls AdvanceBlocks, which runs ProcessBlock until a block starts sound or
 * silence or the sample ends. From then on SoundInterruptHandler drives it, sending the rest of
 * the current block or advancing to the next. The position lives in SamplePlayback, shared by the
 * interrupt and the main program. DetectSoundCard must have filled in the card's ports before a
 * sample is played.
 */
#include "sound/SamplePlayback.h"

#include <algorithm>

#include "platform/Events.h"
#include "platform/PortBus.h"
#include "platform/Runtime.h"
#include "sound/SoundConfig.h"

namespace {

constexpr uint16_t DmaMaskPort = 0x0A, DmaModePort = 0x0B, DmaClearFlipFlopPort = 0x0C;
constexpr uint16_t DmaPagePorts[4] = {0x87, 0x83, 0x81, 0x82};
constexpr uint8_t DspTimeConstant = 0x40, DspSilence = 0x80, DspHalt = 0xD0;
constexpr uint8_t DspSpeakerOn = 0xD1, DspSpeakerOff = 0xD3;
constexpr uint8_t EndOfInterrupt = 0x20;

SamplePlaybackState& Playback = SamplePlayback;

void SamplePlaybackExitStep() {
    // The former step is put back so that the exit chain goes on with it. The vector is restored
    // only if it was hooked, since otherwise none was saved.
    Runtime.exitProc = Playback.SavedExitStep;
    if (SoundConfig.SoundCard.resetPort != 0) ResetDsp();
    if (SoundConfig.SoundCard.irqHooked) UnhookSoundIrq();
}

uint8_t Lo(uint32_t v) { return static_cast<uint8_t>(v); }
uint8_t Hi(uint32_t v) { return static_cast<uint8_t>(v >> 8); }

// Bytes of the sample from `linear` on.
int32_t BytesUpToEnd(uint32_t linear) {
    return linear < Playback.SampleEnd ? static_cast<int32_t>(Playback.SampleEnd - linear) : 0;
}

// A sound block's start: false when it has nothing to play (no bytes, or a packing the
// DSP has no command for).
bool StartSound(uint32_t dataPos, int32_t bytes, bool keepCommand) {
    // A block that claims more bytes than the sample holds is cut short. A length too small for
    // the block's own leading fields arrives here negative and is skipped.
    bytes = std::min(bytes, BytesUpToEnd(dataPos));
    if (bytes <= 0 || Playback.PackMethod > 3) return false;
    Playback.DataPos = dataPos;
    Playback.BytesLeft = bytes;
    Playback.DataEnd = Playback.DataPos + static_cast<uint32_t>(Playback.BytesLeft);
    Playback.PageEnd = (Playback.DataPos & 0xFFFF0000u) + 0xFFFF;
    if (!keepCommand) Playback.OutputCommand = OutputCommands[Playback.PackMethod];
    Playback.RepeatSounded = true;
    StartDmaTransfer();
    return true;
}

bool StartSilence(uint32_t at) {
    // Silence uses no DMA; the flag tells the interrupt handler that the next interrupt marks its
    // end.
    Playback.SilencePending = 1;
    Playback.RepeatSounded = true;
    const auto length = static_cast<uint16_t>(PeekWord(at + 4) + 1);
    WriteDsp(DspTimeConstant);
    WriteDsp(PeekByte(at + 6));
    WriteDsp(DspSilence);
    WriteDsp(Lo(length));
    WriteDsp(Hi(length));
    return true;
}

bool EndRepeat() {
    if (Playback.RepeatStart.IsNil()) return false; // no repeat began: nothing to go back to
    if (!Playback.RepeatEndless) {
        // The count holds passes, one more than the stored word: a stored 2 gives 3, and the ends
        // of the passes bring it to 2, 1 and 0, so the blocks are played three times.
        if (--Playback.RepeatCount == 0) return false;
    }
    if (Playback.RepeatSounded) Playback.NextBlock = Playback.RepeatStart; // a loop with no sound in it would never end
    Playback.RepeatSounded = false;
    return false;
}

bool FormattedSound(uint32_t at, int32_t length) {
    const uint8_t bits = PeekByte(at + 8), channels = PeekByte(at + 9);
    const uint16_t rate = PeekWord(at + 4);
    if (channels == 2 || bits == 16 || rate == 0) return false;
    Playback.TimeConstant = TimeConstantForRate(rate);
    Playback.PackMethod = PeekByte(at + 10);
    return StartSound(at + 16, length - 12, false);
}

} // namespace

void SamplePlaybackStartup() {
    Playback.SavedExitStep = Runtime.exitProc;
    Runtime.exitProc = SamplePlaybackExitStep;
    Playback.SamplePlaying = 0;
}

void PlaySample(const SoundSample& sample) {
    StopSample();
    Playback.NextBlock = sample.address;
    Playback.SampleEnd = LinearAddress(sample.address) + sample.length;
    Playback.SamplePlaying = 1;
    Playback.RepeatStart = Nil;
    Playback.RepeatCount = 0;
    Playback.RepeatEndless = 0;
    if (const std::string name = SampleFileName(sample.address); sample.length > 0 && !name.empty())
        LogEvent("sample", {{"file", name}});
    AdvanceBlocks();
}

void AdvanceBlocks() {
    while (true) {
        const FarPtr current = Playback.NextBlock;
        // Found before the block is processed: a repeat start stores it, and a repeat end may
        // replace it.
        Playback.NextBlock = BlockAfter(current);
        // A length that runs past the sample's end ends the walk there: the pointer steps
        // would wrap round the top of memory and walk the same bytes for ever.
        if (!current.IsNil() && uint64_t{LinearAddress(current)} + BlockLength(current) + 4 > Playback.SampleEnd)
            Playback.NextBlock = Nil;
        if (ProcessBlock(current)) return;
    }
}

// True stops the walk, because sound or silence is running or the sample is over; false moves on
// to NextBlock.
bool ProcessBlock(FarPtr block) {
    const uint32_t at = LinearAddress(block);
    if (block.IsNil() || BytesUpToEnd(at) == 0 || PeekByte(at) == 0) {
        Playback.SamplePlaying = 0;
        Playback.NextBlock = Nil;
        return true;
    }
    const auto length = static_cast<int32_t>(BlockLength(block));
    switch (PeekByte(at)) {
    case 1:
        Playback.TimeConstant = PeekByte(at + 4);
        Playback.PackMethod = PeekByte(at + 5);
        return StartSound(at + 6, length - 2, false);
    case 2: return StartSound(at + 4, length, true);
    case 3: return StartSilence(at);
    case 6:
        Playback.RepeatStart = Playback.NextBlock;
        Playback.RepeatCount = static_cast<uint16_t>(PeekWord(at + 4) + 1);
        // The stored word 0xFFFF wraps to 0 when one is added, and so means endless.
        Playback.RepeatEndless = Playback.RepeatCount == 0 ? 1 : 0;
        Playback.RepeatSounded = false;
        return false;
    case 7: return EndRepeat();
    case 9: return FormattedSound(at, length);
    default: return false; // markers, text and kinds this player does not know
    }
}

void StartDmaTransfer() {
    const SoundCardRecord& c = SoundConfig.SoundCard;
    const uint8_t page = static_cast<uint8_t>(Playback.DataPos >> 16);
    const uint32_t offset = Playback.DataPos & 0xFFFF;
    // count is the length less one, as the DMA controller and the DSP both expect. From 0x2F000
    // with 0x3000 bytes left the page ends at 0x2FFFF, so count is 0xFFF; the next interrupt sends
    // the other 0x2000 bytes from 0x30000.
    const uint32_t count = Playback.DataEnd - 1 <= Playback.PageEnd ? static_cast<uint32_t>(Playback.BytesLeft - 1)
                                                                    : Playback.PageEnd - Playback.DataPos;
    Playback.DataPos += count + 1;
    Playback.BytesLeft -= static_cast<int32_t>(count + 1);
    Playback.PageEnd += 0x10000;
    WriteDsp(DspTimeConstant);
    WriteDsp(Playback.TimeConstant);
    const auto channelPort = static_cast<uint16_t>(2 * c.dmaChannel);
    // The channel stays masked while it is programmed, and clearing the flip-flop makes the next
    // byte written count as the low one.
    PortOut(DmaMaskPort, c.dmaMaskOn);
    PortOut(DmaClearFlipFlopPort, 0x00);
    PortOut(DmaModePort, c.dmaMode);
    PortOut(channelPort, Lo(offset));
    PortOut(channelPort, Hi(offset));
    PortOut(static_cast<uint16_t>(channelPort + 1), Lo(count));
    PortOut(static_cast<uint16_t>(channelPort + 1), Hi(count));
    PortOut(DmaPagePorts[c.dmaChannel & 3], page);
    PortOut(DmaMaskPort, c.dmaChannel);
    // The DSP command goes last, once the DMA channel is ready to deliver.
    WriteDsp(Playback.OutputCommand);
    WriteDsp(Lo(count));
    WriteDsp(Hi(count));
}

void SoundInterruptHandler() {
    if (Playback.SilencePending) {
        Playback.SilencePending = 0;
        AdvanceBlocks();
    } else if (Playback.BytesLeft != 0) {
        StartDmaTransfer();
    } else {
        AdvanceBlocks();
    }
    const SoundCardRecord& c = SoundConfig.SoundCard;
    PortIn(c.statusPort);
    if (c.picMaskPort == 0xA1) PortOut(0xA0, EndOfInterrupt);
    PortOut(0x20, EndOfInterrupt);
}

void StopSample() { WriteDsp(DspHalt); }
void SpeakerOn() { WriteDsp(DspSpeakerOn); }
void SpeakerOff() { WriteDsp(DspSpeakerOff); }

void SoundShutdown() {
    ResetDsp();
    UnhookSoundIrq();
}

// A rate of 11025 gives 256 - 90 = 166. The rate must not be 0, which FormattedSound checks before
// calling.
uint8_t TimeConstantForRate(uint16_t rateHz) { return static_cast<uint8_t>(256 - 1'000'000 / rateHz); }
