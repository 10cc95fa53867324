/*
 * Reads the sound settings, looks for the card, and talks to its DSP and interrupt line.
 * ReadSoundConfig turns three numbers from a file into a port, line and channel; DetectSoundCard
 * stores them in SoundConfig.SoundCard, resets the DSP and hooks the interrupt only if it answers.
 * The DSP and interrupt routines take their ports from that record, so it must be filled first.
 * SamplePlaybackStartup has to run earlier still, because the paths that end without sound put
 * back the exit step it saved.
 */
#include "sound/SoundConfig.h"

#include "platform/Bios.h"
#include "platform/Files.h"
#include "platform/PortBus.h"
#include "platform/Runtime.h"
#include "sound/SamplePlayback.h"

namespace {

constexpr uint8_t IrqVectors[16] = {0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
                                    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77};
constexpr int ResetReads = 100;
constexpr uint8_t StatusBit = 0x80;
constexpr uint8_t DspGetVersion = 0xE1;

// Waits until bit 7 of `port` reads as `set`, within the bound.
void WaitForBit7(uint16_t port, bool set) {
    // Returns when the bound is used up too, without telling the caller, so an absent card cannot
    // hang the program here.
    for (int i = 0; i < DspWaitReads; ++i)
        if (((PortIn(port) & StatusBit) != 0) == set) return;
}

void TakePlaybackExitStepOut() { Runtime.exitProc = SamplePlayback.SavedExitStep; }

struct ConfigValues {
    int16_t portCode = 0;
    int16_t irq = 0;
    int16_t dmaChannel = 0;
};

ConfigValues ReadConfigFile() {
    const bool checking = Files.ioChecking;
    // With checking on, a failed open or read is raised here rather than returned.
    SetIoChecking(true);
    FileVar f;
    Assign(f, "sound.cfg");
    ResetText(f);
    ConfigValues v;
    v.portCode = ReadInteger(f);
    v.irq = ReadInteger(f);
    v.dmaChannel = ReadInteger(f);
    Close(f);
    SetIoChecking(checking);
    return v;
}

void ReportCardFound() {
    WriteLn("Geluidskaart gevonden!");
    WriteLn();
    WriteLn("DSP versie " + DspVersionText());
    WriteLn();
}

void ReportCardMissing() {
    WriteLn("Fout bij detectie van de geluidskaart!");
    WriteLn();
    WriteLn("Start Setup.exe, geluid is nu uitgeschakeld.");
    SoundConfig.NoSoundCard = 1;
    TakePlaybackExitStepOut();
    BiosReadKey();
}

} // namespace

void ReadSoundConfig() {
    WriteLn();
    WriteLn();
    SoundConfig.NoSoundCard = 0;
    const ConfigValues v = ReadConfigFile();
    // A port code of 2 gives 0x220.
    const auto basePort = static_cast<uint16_t>(v.portCode * 16 + 0x200);
    // Channel 0 in the file means no sound: playback's exit step is taken out and no card port is
    // touched.
    if (v.dmaChannel == 0) {
        SoundConfig.NoSoundCard = 1;
        WriteLn("Geen Geluid");
        WriteLn();
        TakePlaybackExitStepOut();
        return;
    }
    WriteLn("Deze configuratie waarden worden gebruikt: ");
    WriteLn();
    WriteLn("IRQ = " + std::to_string(v.irq) + "    Base IO = $" + HexWord(basePort) +
            "    DMA Channel = " + std::to_string(v.dmaChannel));
    WriteLn();
    // A line or channel the card cannot have fails detection without touching the card.
    const bool inRange = v.irq >= 0 && v.irq <= 15 && v.dmaChannel >= 1 && v.dmaChannel <= 3;
    // The range test comes first because the casts would turn -1 into 255.
    if (inRange && DetectSoundCard(static_cast<uint8_t>(v.irq), basePort, static_cast<uint8_t>(v.dmaChannel)))
        ReportCardFound();
    else ReportCardMissing();
}

bool DetectSoundCard(uint8_t irq, uint16_t basePort, uint8_t dmaChannel) {
    if (irq > 15) return false;
    SoundCardRecord& c = SoundConfig.SoundCard;
    c.picMaskPort = irq <= 7 ? 0x21 : 0xA1;
    c.vector = IrqVectors[irq];
    c.picMaskBit = static_cast<uint8_t>(1u << (irq % 8));
    c.resetPort = static_cast<uint16_t>(basePort + 0x6);
    c.readPort = static_cast<uint16_t>(basePort + 0xA);
    c.writePort = static_cast<uint16_t>(basePort + 0xC);
    c.statusPort = static_cast<uint16_t>(basePort + 0xE);
    c.dmaChannel = dmaChannel;
    c.dmaMaskOn = static_cast<uint8_t>(dmaChannel + 4);
    c.dmaMode = static_cast<uint8_t>(dmaChannel + 0x48);
    const bool ok = ResetDsp();
    if (ok) HookSoundIrq();
    return ok;
}

bool ResetDsp() {
    const SoundCardRecord& c = SoundConfig.SoundCard;
    PortOut(c.resetPort, 1);
    Delay(1);
    PortOut(c.resetPort, 0);
    // After the pulse of 1 and 0 a working DSP answers 0xAA; other bytes are read and dropped, up
    // to 100 reads.
    for (int i = 0; i < ResetReads; ++i) {
        WaitForBit7(c.statusPort, true);
        if (PortIn(c.readPort) == 0xAA) return true;
    }
    return false;
}

std::string DspVersionText() {
    // The DSP replies with the major number first, so the two reads must stay in this order.
    WriteDsp(DspGetVersion);
    const uint8_t major = ReadDsp();
    const uint8_t minor = ReadDsp();
    return std::to_string(major) + "." + std::to_string(minor);
}

void WriteDsp(uint8_t value) {
    WaitForBit7(SoundConfig.SoundCard.writePort, false);
    PortOut(SoundConfig.SoundCard.writePort, value);
}

uint8_t ReadDsp() {
    WaitForBit7(SoundConfig.SoundCard.statusPort, true);
    return PortIn(SoundConfig.SoundCard.readPort);
}

void HookSoundIrq() {
    SoundCardRecord& c = SoundConfig.SoundCard;
    DisableInterrupts();
    PortOut(c.picMaskPort, PortIn(c.picMaskPort) | c.picMaskBit);
    // Hooking twice without unhooking would save this program's own handler as the old vector.
    c.savedVector = GetInterruptVector(c.vector);
    SetInterruptVector(c.vector, SoundInterruptHandler);
    PortOut(c.picMaskPort, PortIn(c.picMaskPort) & static_cast<uint8_t>(~c.picMaskBit));
    EnableInterrupts();
    c.irqHooked = 1;
}

void UnhookSoundIrq() {
    SoundCardRecord& c = SoundConfig.SoundCard;
    DisableInterrupts();
    // The line is left masked, so the card can no longer interrupt through the restored vector.
    PortOut(c.picMaskPort, PortIn(c.picMaskPort) | c.picMaskBit);
    SetInterruptVector(c.vector, c.savedVector);
    EnableInterrupts();
    c.irqHooked = 0;
}

std::string HexWord(uint16_t value) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text(4, '0');
    for (int i = 3; i >= 0; --i, value = static_cast<uint16_t>(value >> 4))
        text[static_cast<size_t>(i)] = Digits[value & 0xF];
    return text;
}
