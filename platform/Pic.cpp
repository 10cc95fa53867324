/*
 * Models the controller pair as plain register bytes in Pic.chips. RaiseIrq sets request bits,
 * PendingIrq works out which line may interrupt without changing anything, and AcknowledgeIrq
 * moves that line to in-service and yields its vector. The in-service bit then holds back its own
 * and lower priorities until the program writes an end of interrupt to the command port.
 * AcknowledgeIrq expects a line that PendingIrq has just returned, not its -1.
 */
#include "platform/Pic.h"

#include "platform/Machine.h"
#include "platform/PortBus.h"

namespace {

// Highest-priority line 0..7 of a chip that may interrupt now, or -1.
int ChipPending(const PicChip& chip, uint8_t extraRequest) {
    const uint8_t pending = (chip.request | extraRequest) & static_cast<uint8_t>(~chip.mask);
    if (pending == 0) return -1; // the usual answer, asked after every step of machine time
    for (int line = 0; line < 8; ++line) {
        const uint8_t bit = static_cast<uint8_t>(1u << line);
        if (chip.inService & bit) return -1; // an equal or higher priority is being served
        if (pending & bit) return line;
    }
    return -1;
}

void EndOfInterrupt(PicChip& chip, uint8_t command) {
    if ((command & 0xE0) == 0x60) { // specific
        chip.inService &= static_cast<uint8_t>(~(1u << (command & 7)));
        return;
    }
    for (int line = 0; line < 8; ++line) {
        const uint8_t bit = static_cast<uint8_t>(1u << line);
        if (chip.inService & bit) {
            chip.inService &= static_cast<uint8_t>(~bit);
            return;
        }
    }
}

PicChip& ChipOfPort(uint16_t port) { return Pic.chips[(port & 0x80) ? 1 : 0]; }

void WriteCommand(uint16_t port, uint8_t value) {
    PicChip& chip = ChipOfPort(port);
    if (value & 0x10) { // ICW1 starts initialisation
        chip.inService = 0;
        chip.mask = 0;
        chip.awaitingIcw2 = true;
        // Counts the bytes due after the vector base: 0x11 gives 1 + 1 = 2, 0x13 gives 0 + 1 = 1.
        chip.initRemaining = static_cast<uint8_t>(((value & 0x02) ? 0 : 1) + (value & 0x01));
        return;
    }
    if (value & 0x08) { // OCW3
        if (value & 0x02) chip.readInService = (value & 0x01) != 0;
        return;
    }
    if (value & 0x20) EndOfInterrupt(chip, value);
}

void WriteData(uint16_t port, uint8_t value) {
    PicChip& chip = ChipOfPort(port);
    if (chip.awaitingIcw2) {
        chip.vectorBase = value & 0xF8;
        chip.awaitingIcw2 = false;
        return;
    }
    if (chip.initRemaining > 0) { // ICW3 / ICW4: nothing to keep
        --chip.initRemaining;
        return;
    }
    chip.mask = value;
}

uint8_t ReadPort(uint16_t port) {
    const PicChip& chip = ChipOfPort(port);
    if (port & 1) return chip.mask;
    return chip.readInService ? chip.inService : chip.request;
}

void WritePort(uint16_t port, uint8_t value) {
    if (port & 1) WriteData(port, value);
    else WriteCommand(port, value);
}

} // namespace

void AttachPic() {
    AttachPorts(PicMasterCommand, PicMasterData, ReadPort, WritePort);
    AttachPorts(PicSlaveCommand, PicSlaveData, ReadPort, WritePort);
}

void RaiseIrq(uint8_t line) {
    PicChip& chip = Pic.chips[line >= 8 ? 1 : 0];
    chip.request |= static_cast<uint8_t>(1u << (line & 7));
}

int PendingIrq() {
    const int slaveLine = ChipPending(Pic.chips[1], 0);
    // The cascade is worked out anew on each call and never stored in the first chip's request
    // byte, so it needs no clearing.
    const uint8_t cascade = slaveLine >= 0 ? (1u << PicCascadeLine) : 0;
    const int masterLine = ChipPending(Pic.chips[0], cascade);
    if (masterLine < 0) return -1;
    if (masterLine == PicCascadeLine && slaveLine >= 0 && !(Pic.chips[0].request & (1u << PicCascadeLine)))
        return 8 + slaveLine;
    return masterLine;
}

uint8_t AcknowledgeIrq(int line) {
    PicChip& master = Pic.chips[0];
    if (line >= 8) {
        PicChip& slave = Pic.chips[1];
        const uint8_t bit = static_cast<uint8_t>(1u << (line - 8));
        slave.request &= static_cast<uint8_t>(~bit);
        slave.inService |= bit;
        master.inService |= 1u << PicCascadeLine;
        return static_cast<uint8_t>(slave.vectorBase + (line - 8));
    }
    const uint8_t bit = static_cast<uint8_t>(1u << line);
    master.request &= static_cast<uint8_t>(~bit);
    master.inService |= bit;
    return static_cast<uint8_t>(master.vectorBase + line);
}
