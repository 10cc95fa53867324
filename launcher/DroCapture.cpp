/*
 * Turns the OPL writes the machine reports into a DRO file held in memory until the end.
 * StartOplCapture hooks AddDroWrite into the chip; each accepted write first adds the delay since
 * the last one, then its own pair. WriteOplCapture unhooks it, and FinishDro puts the header and
 * code map before the pairs. All of them share DroCapture.
 */
#include "launcher/DroCapture.h"

#include <algorithm>

#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Opl.h"

namespace {

constexpr uint8_t ShortDelayCode = 0x7E;
constexpr uint8_t LongDelayCode = 0x7F;
constexpr uint8_t HardwareOpl2 = 0;

// The OPL2's own registers: 0x01, 0x08, 0xBD, the operator groups (offsets 0-5, 8-13 and
// 16-21) and the channel groups (0-8).
bool IsSoundRegister(uint8_t reg) {
    if (reg == 0x01 || reg == 0x08 || reg == 0xBD) return true;
    const unsigned group = reg & 0xE0, offset = reg & 0x1F;
    // The mask leaves out the gaps between operators: 0x25 passes, 0x26 does not, 0x28 does.
    if (group == 0x20 || group == 0x40 || group == 0x60 || group == 0x80 || group == 0xE0)
        return offset < 0x16 && (offset & 7) < 6;
    const unsigned channelGroup = reg & 0xF0;
    return (channelGroup == 0xA0 || channelGroup == 0xB0 || channelGroup == 0xC0) && (reg & 0x0F) < 9;
}

void Pair(uint8_t code, uint8_t value) {
    DroCapture.pairs.push_back(code);
    DroCapture.pairs.push_back(value);
}

// Works from the total already written, so fractions of a millisecond do not add up. A wait of 600
// ms becomes a long delay of value 1 (512 ms) and a short one of value 87 (88 ms). An earlier time
// adds nothing.
void DelayTo(int64_t timeMs) {
    int64_t waitMs = timeMs - DroCapture.writtenMs;
    while (waitMs >= 256) {
        const int64_t blocks = std::min<int64_t>(waitMs / 256, 256);
        Pair(LongDelayCode, static_cast<uint8_t>(blocks - 1));
        waitMs -= blocks * 256;
    }
    if (waitMs > 0) Pair(ShortDelayCode, static_cast<uint8_t>(waitMs - 1));
    DroCapture.writtenMs = std::max(DroCapture.writtenMs, timeMs);
}

void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

void AddDroWrite(int64_t timeNs, uint8_t reg, uint8_t value) {
    if (!IsSoundRegister(reg)) return;
    DroCaptureState& d = DroCapture;
    // Codes go out in order of first use. At most 120 registers pass the filter, so none reaches
    // the delay codes.
    if (d.codeOf[reg] < 0) {
        d.codeOf[reg] = static_cast<int16_t>(d.codemap.size());
        d.codemap.push_back(reg);
    }
    DelayTo(timeNs / NsPerMs);
    Pair(static_cast<uint8_t>(d.codeOf[reg]), value);
}

std::vector<uint8_t> FinishDro(int64_t endNs) {
    // Keeps the silence after the last write in the file's length.
    DelayTo(endNs / NsPerMs);
    const DroCaptureState& d = DroCapture;
    std::vector<uint8_t> out{'D', 'B', 'R', 'A', 'W', 'O', 'P', 'L'};
    PutLittle(out, 2, 2);
    PutLittle(out, 0, 2);
    PutLittle(out, static_cast<uint32_t>(d.pairs.size() / 2), 4);
    PutLittle(out, static_cast<uint32_t>(d.writtenMs), 4);
    out.insert(out.end(), {HardwareOpl2, 0, 0, ShortDelayCode, LongDelayCode, static_cast<uint8_t>(d.codemap.size())});
    out.insert(out.end(), d.codemap.begin(), d.codemap.end());
    out.insert(out.end(), d.pairs.begin(), d.pairs.end());
    return out;
}

void StartOplCapture() { Opl.writeObserver = AddDroWrite; }

bool WriteOplCapture(const std::string& path, int64_t endNs) {
    Opl.writeObserver = nullptr;
    return WriteFileAtomically(path, FinishDro(endNs));
}
