// The run's OPL register writes as a DRO 2.0 file, which other players can play back.
//
// Layout: "DBRAWOPL", version 2.0 (two 16-bit words), the number of pairs and the length in
// milliseconds (32 bits each), hardware type (0: OPL2), format (0: interleaved), compression
// (0), the short and long delay codes, the code map's length and the code map (code n stands
// for register codemap[n]); then (code, value) pairs, where the short delay code waits
// value + 1 ms and the long one (value + 1) * 256 ms.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/StartState.h"

struct DroCaptureState {
    std::array<int16_t, 256> codeOf = MakeEmptyCodes();
    std::vector<uint8_t> codemap;
    std::vector<uint8_t> pairs;
    int64_t writtenMs = 0; // the time the pairs so far reach
    static std::array<int16_t, 256> MakeEmptyCodes() {
        std::array<int16_t, 256> codes{};
        codes.fill(-1);
        return codes;
    }
    bool operator==(const DroCaptureState&) const = default;
};

inline DroCaptureState DroCapture;
inline RegisteredState DroCaptureStart{PlainState<DroCapture>("DroCapture", StateOwner::Program)};

// Registers that shape no sound (the timers) or that the chip does not have are left out.
void AddDroWrite(int64_t timeNs, uint8_t reg, uint8_t value);
std::vector<uint8_t> FinishDro(int64_t endNs);

// From now on every register write of the machine goes into the capture.
void StartOplCapture();
bool WriteOplCapture(const std::string& path, int64_t endNs);
