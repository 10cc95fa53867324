// Reading a module file into memory and starting it.
#include <algorithm>

#include "music/MusicTimer.h"
#include "music/Sequencer.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Heap.h"

namespace {

constexpr uint8_t Signature[4] = {0x52, 0x41, 0x44, 0x20};
constexpr uint32_t VersionAt = 16;
constexpr uint8_t Version = 0x10;
constexpr uint32_t FlagsAt = 17;
constexpr uint8_t StandardRateFlag = 0x40;
constexpr uint8_t DescriptionFlag = 0x80;
constexpr uint32_t InstrumentListAt = 18;
constexpr uint32_t RecordBytes = 11;

bool ByteOf(const ModuleBlock& m, uint32_t position, uint8_t& value) {
    if (position >= m.size) return false;
    value = PeekByte(m.start.Linear() + position);
    return true;
}

bool HasSignature(const ModuleBlock& m) {
    for (uint32_t i = 0; i < sizeof Signature; ++i) {
        uint8_t b = 0;
        if (!ByteOf(m, i, b) || b != Signature[i]) return false;
    }
    return true;
}

// The instrument list from p; false when it runs past the end. Numbers above 31 have no
// place in the table: their records are passed over.
bool ReadInstruments(const ModuleBlock& m, uint32_t& p) {
    Sequencer.InstrumentTable.fill(NoPosition);
    while (true) {
        uint8_t n = 0;
        if (!ByteOf(m, p++, n)) return false;
        if (n == 0) return true;
        if (p + RecordBytes > m.size) return false;
        if (n <= MaxInstrument) Sequencer.InstrumentTable[n] = static_cast<uint16_t>(p);
        p += RecordBytes;
    }
}

// Everything after the header; false when the module cannot be played without reading past
// its end, looping on a jump marker or starting on one.
bool ReadLayout(const ModuleBlock& m, uint8_t flags) {
    uint32_t p = InstrumentListAt;
    uint8_t b = 0;
    if (flags & DescriptionFlag) {
        while (ByteOf(m, p, b) && b != 0) ++p;
        ++p;
    }
    if (!ReadInstruments(m, p) || !ByteOf(m, p, Sequencer.OrderLength)) return false;
    const uint32_t orderList = p + 1, patternTable = orderList + Sequencer.OrderLength;
    uint8_t first = 0;
    if (Sequencer.OrderLength == 0 || patternTable > m.size || !ByteOf(m, orderList, first) || first >= 0x80)
        return false;
    Sequencer.OrderList = static_cast<uint16_t>(orderList); // both inside the block, below 65528
    Sequencer.PatternTable = static_cast<uint16_t>(patternTable);
    const uint32_t entry = patternTable + 2u * first;
    uint8_t low = 0, high = 0;
    if (!ByteOf(m, entry, low) || !ByteOf(m, entry + 1, high)) return false;
    Sequencer.LineCursor = static_cast<uint16_t>(low | (high << 8));
    return true;
}

struct FileRead {
    MusicStatus status = MusicStatus::Playing;
    ModuleBlock module;
};

// The byte range's checks in their order: the range, the seek, the memory. A count beyond
// what one block can hold is taken as memory that cannot be had.
MusicStatus CheckRange(FileVar& f, int32_t offset, int32_t& count) {
    const int32_t size = FileSize(f);
    if (count == 0) count = std::min<int32_t>(size - offset, MaxModuleBytes);
    if (count <= 0 || offset < 0 || offset >= size || count > size - offset) return MusicStatus::CannotRead;
    Seek(f, offset);
    if (IOResult() != 0) return MusicStatus::CannotRead;
    if (count > MaxModuleBytes || static_cast<int32_t>(MaxAvail()) < count) return MusicStatus::NoMemory;
    return MusicStatus::Playing;
}

// Failures close the file and release the block; the error result is read and cleared.
FileRead ReadModuleFile(const std::string& name, int32_t offset, int32_t count) {
    FileVar f;
    Assign(f, name);
    Reset(f, 1);
    if (IOResult() != 0) return {MusicStatus::CannotOpen, {}};
    if (const MusicStatus status = CheckRange(f, offset, count); status != MusicStatus::Playing) {
        Close(f);
        IOResult();
        return {status, {}};
    }
    const ModuleBlock module{GetMem(static_cast<uint32_t>(count)), static_cast<uint16_t>(count)};
    uint16_t read = 0;
    BlockRead(f, module.start, module.size, &read);
    bool ok = IOResult() == 0 && read == module.size;
    Close(f);
    ok = IOResult() == 0 && ok;
    if (ok) return {MusicStatus::Playing, module};
    FreeMem(module.start, module.size);
    return {MusicStatus::CannotRead, {}};
}

MusicStatus LoadAndStart(const std::string& name, int32_t offset, int32_t count) {
    if (!MusicTimer.TimerHooked) return MusicStatus::NotInitialised;
    StopMusic();
    SetIoChecking(false);
    const FileRead read = ReadModuleFile(name, offset, count);
    SetIoChecking(true);
    if (read.status != MusicStatus::Playing) return read.status;
    const MusicStatus status = StartModule(read.module);
    if (status != MusicStatus::Playing) {
        FreeMem(read.module.start, read.module.size);
        return status;
    }
    Sequencer.ModuleBuffer = read.module;
    Sequencer.ModuleHeld = true;
    return status;
}

} // namespace

bool ModuleByte(uint32_t position, uint8_t& value) { return ByteOf(Sequencer.Module, position, value); }

bool ModuleWord(uint32_t position, uint16_t& value) {
    uint8_t low = 0, high = 0;
    if (!ModuleByte(position, low) || !ModuleByte(position + 1, high)) return false;
    value = static_cast<uint16_t>(low | (high << 8));
    return true;
}

MusicStatus PlayMusicFile(const std::string& name, int32_t offset, int32_t count) {
    const MusicStatus status = LoadAndStart(name, offset, count);
    LogEvent("music", {{"module", name}, {"status", static_cast<int>(status)}});
    return status;
}

MusicStatus StartModule(ModuleBlock bytes) {
    if (!FmDriver.FmDetected) return MusicStatus::NoFmChip;
    if (!MusicTimer.TimerHooked) return MusicStatus::NotInitialised;
    StopMusic();                 // the new block is not recorded yet, so it is not released
    WriteFmRegister(0x01, 0x20); // waveform selection on
    WriteFmRegister(0x08, 0x00); // composite sine mode and note select off
    WriteFmRegister(0xBD, 0x00); // rhythm mode and both depths off
    uint8_t version = 0, flags = 0;
    if (!HasSignature(bytes)) return MusicStatus::NotAModule;
    if (!ByteOf(bytes, VersionAt, version) || version != Version) return MusicStatus::WrongVersion;
    if (!ByteOf(bytes, FlagsAt, flags)) return MusicStatus::NotAModule;
    Sequencer.Speed = flags & 0x1F;
    SelectMusicRate((flags & StandardRateFlag) == 0);
    if (!ReadLayout(bytes, flags)) return MusicStatus::NotAModule;
    Sequencer.Module = bytes;
    Sequencer.OrderPosition = 0;
    Sequencer.SpeedCountdown = 0;
    Sequencer.CurrentLine = 0;
    Sequencer.MusicPlaying = true; // last: the tick reads nothing before this
    return MusicStatus::Playing;
}

void StopMusic() {
    Sequencer.MusicPlaying = false; // first: a tick arriving now finds the sequencer stopped
    if (Sequencer.ModuleHeld) {
        FreeMem(Sequencer.ModuleBuffer.start, Sequencer.ModuleBuffer.size);
        Sequencer.ModuleHeld = false;
    }
    ResetFmChip();
}
