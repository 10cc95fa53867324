// The keyboard controller: bytes of scan code set 1 from the host, each handed to the
// processor with an interrupt on line 1, at least 1 ms after the one before; port 0x60
// reads the byte last delivered.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/StartState.h"

constexpr uint16_t KeyboardDataPort = 0x60;
constexpr int64_t KeyboardByteSpacingNs = 1'000'000;

struct KeyboardArrival {
    int64_t timeNs = 0;
    uint8_t byte = 0;
    bool operator==(const KeyboardArrival&) const = default;
};

struct KeyboardControllerState {
    std::deque<KeyboardArrival> queue; // arrived or still to arrive, in order
    uint8_t data = 0;
    int64_t lastDeliveryNs = -KeyboardByteSpacingNs;
    bool deliveryScheduled = false;
    void (*arrivalObserver)(int64_t timeNs, uint8_t byte) = nullptr; // for recording
    // The front end's last word on a byte as it is handed to the processor.
    uint8_t (*deliveryFilter)(uint8_t byte) = nullptr;
    bool operator==(const KeyboardControllerState& other) const {
        return queue == other.queue && data == other.data && lastDeliveryNs == other.lastDeliveryNs;
    }
};

inline KeyboardControllerState KeyboardController;
// A restored controller keeps the hooks on it.
StateRestore SaveOfKeyboardController();
inline RegisteredState KeyboardControllerStart{
    ModuleStateEntry{"KeyboardController", StateOwner::Machine, ResetToFresh<KeyboardController>,
                     CopyOfState<KeyboardController>, SaveOfKeyboardController}};

void AttachKeyboardController();

// A byte arrives from the keyboard at timeNs (never before the present machine time).
void KbcArrive(int64_t timeNs, uint8_t byte);
