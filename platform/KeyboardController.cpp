/*
 * Passes host bytes to the program one at a time through the machine's event queue. KbcArrive
 * queues a byte and ScheduleDelivery books one event for the front of the queue; Deliver latches
 * that byte, raises the interrupt and books the next.
 */
#include "platform/KeyboardController.h"

#include <algorithm>

#include "platform/Machine.h"
#include "platform/Pic.h"
#include "platform/PortBus.h"

namespace {

void ScheduleDelivery();

void Deliver(uint64_t) {
    KeyboardControllerState& kbc = KeyboardController;
    // Cleared first, or ScheduleDelivery below would return at once and the queue would stall.
    kbc.deliveryScheduled = false;
    if (kbc.queue.empty()) return;
    const uint8_t byte = kbc.queue.front().byte;
    kbc.data = kbc.deliveryFilter ? kbc.deliveryFilter(byte) : byte;
    kbc.queue.pop_front();
    kbc.lastDeliveryNs = MachineTimeNs();
    RaiseIrq(1);
    ScheduleDelivery();
}

void ScheduleDelivery() {
    KeyboardControllerState& kbc = KeyboardController;
    if (kbc.deliveryScheduled || kbc.queue.empty()) return;
    // After a delivery at 5 ms, a byte that arrived at 5.2 ms goes out at 6 ms.
    const int64_t at =
        std::max({kbc.queue.front().timeNs, kbc.lastDeliveryNs + KeyboardByteSpacingNs, MachineTimeNs()});
    kbc.deliveryScheduled = true;
    Schedule(at, Deliver, 0);
}

uint8_t ReadPort(uint16_t) { return KeyboardController.data; }

} // namespace

StateRestore SaveOfKeyboardController() {
    // deliveryScheduled returns with the copy, so it must be restored together with the machine's
    // event queue.
    return [copy = KeyboardController] {
        KeyboardControllerState restored = copy;
        restored.arrivalObserver = KeyboardController.arrivalObserver;
        restored.deliveryFilter = KeyboardController.deliveryFilter;
        KeyboardController = std::move(restored);
    };
}

void AttachKeyboardController() { AttachPorts(KeyboardDataPort, KeyboardDataPort, ReadPort, nullptr); }

void KbcArrive(int64_t timeNs, uint8_t byte) {
    timeNs = std::max(timeNs, MachineTimeNs());
    if (KeyboardController.arrivalObserver) KeyboardController.arrivalObserver(timeNs, byte);
    KeyboardController.queue.push_back(KeyboardArrival{timeNs, byte});
    ScheduleDelivery();
}
