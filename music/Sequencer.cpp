// The sequencer's tick: the fade step, the line every `Speed` ticks, the effects every tick.
// A read that would leave the module stops the music instead.
#include "music/Sequencer.h"

namespace {

constexpr uint8_t LastBit = 0x80;
constexpr uint8_t LinesPerPattern = 64;
constexpr uint8_t JumpMarker = 0x80;
constexpr int NoBreak = -1;

struct ChannelEntry {
    uint8_t channel = 0;
    uint8_t note = 0;
    uint8_t instEffect = 0;
    uint8_t parameter = 0;
};

ChannelEffects& Effects(uint8_t c) { return Sequencer.Channels[c]; }

// The entry at p, moving p past it: 3 bytes, 4 when the effect is not 0.
bool ReadEntry(uint32_t& p, ChannelEntry& e) {
    if (!ModuleByte(p, e.channel) || !ModuleByte(p + 1, e.note) || !ModuleByte(p + 2, e.instEffect)) return false;
    p += 3;
    e.parameter = 0;
    if ((e.instEffect & 0x0F) == 0) return true;
    return ModuleByte(p++, e.parameter);
}

int NoEffect(uint8_t, uint8_t) { return NoBreak; }

int SlideUp(uint8_t c, uint8_t parameter) {
    Effects(c).frequencySlide = static_cast<int8_t>(parameter);
    return NoBreak;
}

int SlideDown(uint8_t c, uint8_t parameter) {
    Effects(c).frequencySlide = static_cast<int8_t>(static_cast<uint8_t>(-parameter));
    return NoBreak;
}

int Portamento(uint8_t c, uint8_t parameter) {
    if (parameter != 0) Effects(c).portamentoSpeed = parameter;
    Effects(c).portamentoActive = true;
    return NoBreak;
}

// 1..49 lower the level by that much per tick, 51..99 raise it by (parameter - 50).
int VolumeSlide(uint8_t c, uint8_t parameter) {
    Effects(c).volumeSlide = static_cast<int8_t>(parameter < 50 ? parameter : static_cast<uint8_t>(50 - parameter));
    return NoBreak;
}

// The portamento goes on at its stored speed toward its stored target.
int PortamentoVolumeSlide(uint8_t c, uint8_t parameter) {
    Effects(c).portamentoActive = true;
    return VolumeSlide(c, parameter);
}

int Level(uint8_t c, uint8_t parameter) {
    SetChannelLevel(c, parameter);
    return NoBreak;
}

int PatternBreak(uint8_t, uint8_t parameter) { return parameter < LinesPerPattern ? parameter : NoBreak; }

int SetSpeed(uint8_t, uint8_t parameter) {
    Sequencer.Speed = parameter;
    return NoBreak;
}

using EffectHandler = int (*)(uint8_t channel, uint8_t parameter);

// By effect number 0..15.
constexpr std::array<EffectHandler, 16> EffectTable{
    NoEffect, SlideUp,  SlideDown,   Portamento, NoEffect, PortamentoVolumeSlide, NoEffect, NoEffect,
    NoEffect, NoEffect, VolumeSlide, NoEffect,   Level,    PatternBreak,          NoEffect, SetSpeed,
};

// Inside the block: every record's place was checked when the module started.
InstrumentRecord RecordAt(uint16_t position) {
    InstrumentRecord r{};
    for (uint32_t i = 0; i < r.size(); ++i) ModuleByte(position + i, r[i]);
    return r;
}

bool IsNote(uint8_t note) { return note >= 1 && note <= 12; }

// The line to break to, or NoBreak. Notes 0, 13 and 14 have no F-number: like 15, they only
// key off.
int PlayChannelEntry(uint8_t c, uint8_t noteByte, uint8_t instEffect, uint8_t parameter) {
    const auto note = static_cast<uint8_t>(noteByte & 0x0F);
    const auto octave = static_cast<uint8_t>((noteByte >> 4) & 7);
    const int instrument = ((noteByte & 0x80) ? 16 : 0) + (instEffect >> 4);
    const auto effect = static_cast<uint8_t>(instEffect & 0x0F);
    if (noteByte != 0 && effect == 3) {
        // Portamento to a note sets only its target: no key off, no instrument, no key on.
        if (!IsNote(note)) return NoBreak;
        Effects(c).portamentoTarget = NotePitch(note, octave);
        Effects(c).portamentoActive = true;
        if (parameter != 0) Effects(c).portamentoSpeed = parameter;
        return NoBreak;
    }
    if (noteByte != 0) {
        KeyOff(c);
        const uint16_t record = Sequencer.InstrumentTable[instrument];
        if (instrument != 0 && record != NoPosition) ProgramInstrument(c, RecordAt(record));
        if (IsNote(note)) KeyOn(c, note, octave);
    }
    return EffectTable[effect](c, parameter);
}

// Plays the line's record when it is the current line; breakLine gets a pattern break.
bool PlayLine(int& breakLine) {
    SequencerState& s = Sequencer;
    uint8_t line = 0;
    if (s.LineCursor == NoPosition) return true;
    if (!ModuleByte(s.LineCursor, line)) return false;
    if ((line & 0x7F) != s.CurrentLine) return true;
    uint32_t p = s.LineCursor + 1u;
    ChannelEntry e;
    do {
        if (!ReadEntry(p, e)) return false;
        const auto c = static_cast<uint8_t>(e.channel & 0x7F);
        if (c < FmChannels)
            breakLine = PlayChannelEntry(c, e.note, e.instEffect,
                                         e.parameter); // channels 9 and up do nothing
        if (breakLine != NoBreak) return true;
    } while ((e.channel & LastBit) == 0);
    s.LineCursor = (line & LastBit) ? NoPosition : static_cast<uint16_t>(p);
    return true;
}

// The next order entry, following jump markers; false for a marker that points outside the
// list or a loop of markers, which would otherwise spin inside the interrupt.
bool AdvanceOrder() {
    SequencerState& s = Sequencer;
    auto p = static_cast<uint8_t>(s.OrderPosition + 1);
    if (p >= s.OrderLength) p = 0;
    uint8_t e = 0;
    for (int hops = 0;; ++hops) {
        s.OrderPosition = p;
        if (!ModuleByte(s.OrderList + p, e)) return false;
        if (e < JumpMarker) break;
        p = static_cast<uint8_t>(e & 0x7F);
        if (p >= s.OrderLength || hops >= s.OrderLength) return false;
    }
    return ModuleWord(s.PatternTable + 2u * e, s.LineCursor);
}

bool NextLine() {
    SequencerState& s = Sequencer;
    s.SpeedCountdown = static_cast<uint8_t>(s.Speed - 1); // speed 0: 256 ticks per line
    if (++s.CurrentLine < LinesPerPattern) return true;
    s.CurrentLine = 0;
    return AdvanceOrder();
}

// The line holding the break lasts one tick longer than the others.
bool BreakTo(uint8_t line) {
    SequencerState& s = Sequencer;
    s.SpeedCountdown = s.Speed;
    s.CurrentLine = line;
    if (!AdvanceOrder()) return false;
    uint32_t p = s.LineCursor;
    while (p != NoPosition) {
        uint8_t record = 0;
        if (!ModuleByte(p, record)) return false;
        if ((record & 0x7F) >= line) break;
        if (record & LastBit) {
            p = NoPosition;
            break;
        }
        ++p;
        ChannelEntry e;
        do {
            if (!ReadEntry(p, e)) return false;
        } while ((e.channel & LastBit) == 0);
    }
    s.LineCursor = static_cast<uint16_t>(p);
    return true;
}

void SlideVolume(uint8_t c, int8_t slide) {
    int level = FmDriver.PresentLevels[c] - slide;
    if (slide < 0 && level > 63) level = 63;
    if (slide > 0 && level < 0) level = 0;
    SetChannelLevel(c, static_cast<uint8_t>(level));
}

// Stops exactly on the target.
void GlideToward(uint8_t c, ChannelEffects& e) {
    LinearPitch p = ReadChannelPitch(c);
    const LinearPitch t = e.portamentoTarget;
    const auto speed = static_cast<int8_t>(e.portamentoSpeed);
    bool reached = p == t;
    if (p > t) {
        p = static_cast<LinearPitch>(p - speed);
        reached = p <= t;
    } else if (p < t) {
        p = static_cast<LinearPitch>(p + speed);
        reached = p >= t;
    }
    if (!reached) {
        WriteChannelPitch(c, p);
        return;
    }
    WriteChannelPitch(c, t);
    e.portamentoActive = false;
}

void UpdateEffects() {
    for (uint8_t c = 0; c < FmChannels; ++c) {
        ChannelEffects& e = Effects(c);
        if (e.frequencySlide != 0)
            WriteChannelPitch(c, static_cast<LinearPitch>(ReadChannelPitch(c) + e.frequencySlide));
        if (e.volumeSlide != 0) SlideVolume(c, e.volumeSlide);
        if (e.portamentoActive) GlideToward(c, e);
    }
}

} // namespace

void MusicTick() {
    FadeTickStep();
    SequencerState& s = Sequencer;
    if (!s.MusicPlaying) return;
    if (s.SpeedCountdown != 0) {
        --s.SpeedCountdown;
        UpdateEffects();
        return;
    }
    for (int c = FmChannels - 1; c >= 0; --c) {
        ChannelEffects& e = s.Channels[c];
        e.frequencySlide = 0;
        e.volumeSlide = 0;
        e.portamentoActive = false;
    }
    int breakLine = NoBreak;
    bool ok = PlayLine(breakLine);
    if (ok) ok = breakLine != NoBreak ? BreakTo(static_cast<uint8_t>(breakLine)) : NextLine();
    if (!ok) {
        StopMusic();
        return;
    }
    UpdateEffects();
}
