/*
 * Sends each port access through a table of one-byte device numbers to a reader and writer pair.
 * Number 0 is a pair of null pointers, so unattached ports take the same path as the others. The
 * device is called before the access is charged, so it sees the machine time at which the access
 * began.
 */
#include "platform/PortBus.h"

#include <array>
#include <vector>

#include "platform/Machine.h"
#include "platform/StartState.h"

namespace {

struct PortDevice {
    PortReader reader = nullptr;
    PortWriter writer = nullptr;
    bool operator==(const PortDevice&) const = default;
};

struct PortBusState {
    std::array<uint8_t, 0x10000> deviceOfPort{}; // 0: nothing attached
    std::vector<PortDevice> devices{PortDevice{}};
    PortWriter writeObserver = nullptr;
    bool operator==(const PortBusState&) const = default;
};

PortBusState Bus;
RegisteredState BusStart{PlainState<Bus>("Bus", StateOwner::Machine)};

} // namespace

void AttachPorts(uint16_t first, uint16_t last, PortReader reader, PortWriter writer) {
    Bus.devices.push_back(PortDevice{reader, writer});
    const auto id = static_cast<uint8_t>(Bus.devices.size() - 1);
    // The counter is wider than a port number because a 16-bit one would wrap at 0xFFFF and never
    // pass last.
    for (uint32_t port = first; port <= last; ++port) Bus.deviceOfPort[port] = id;
}

// The device's entry stays in the list, so the numbers of the others remain valid.
void DetachPorts(uint16_t first, uint16_t last) {
    for (uint32_t port = first; port <= last; ++port) Bus.deviceOfPort[port] = 0;
}

uint8_t PortIn(uint16_t port) {
    const PortDevice& device = Bus.devices[Bus.deviceOfPort[port]];
    const uint8_t value = device.reader ? device.reader(port) : 0xFF;
    AdvanceBy(PortAccessNs);
    return value;
}

void SetPortWriteObserver(PortWriter observer) { Bus.writeObserver = observer; }

void PortOut(uint16_t port, uint8_t value) {
    if (Bus.writeObserver) Bus.writeObserver(port, value);
    const PortDevice& device = Bus.devices[Bus.deviceOfPort[port]];
    if (device.writer) device.writer(port, value);
    AdvanceBy(PortAccessNs);
}
