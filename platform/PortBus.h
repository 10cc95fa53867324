// The I/O port bus. Each device attaches its port range; unattached ports read 0xFF and
// ignore writes. Every access costs machine time, and pending interrupts are delivered
// after it when the interrupt flag is set.
#pragma once

#include <cstdint>

using PortReader = uint8_t (*)(uint16_t port);
using PortWriter = void (*)(uint16_t port, uint8_t value);

void AttachPorts(uint16_t first, uint16_t last, PortReader reader, PortWriter writer);
void DetachPorts(uint16_t first, uint16_t last);

// Sees every write before the device does (for tests and tools); nullptr: none.
void SetPortWriteObserver(PortWriter observer);

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);
