/*
 * Turns controller input into scan code bytes. Button and Axis reduce their events to inputs going
 * down or up and pass them to Set, which remembers each controller's inputs and counts, across
 * controllers, how many hold a key. Bytes come out only when such a count leaves zero or returns
 * to it.
 */
#include "host/PadKeyboard.h"

#include <algorithm>
#include <iterator>

#include "host/KeyPositions.h"

namespace {

constexpr int PadStickDown = PadStickUp + 1;
constexpr int PadStickLeft = PadStickUp + 2;
constexpr int PadStickRight = PadStickUp + 3;
// The stick counts as pushed past this and as back again below the lower mark.
constexpr int StickPressAt = 16000;
constexpr int StickReleaseBelow = 12000;

// Usages of the arrows.
constexpr int UsageRight = 79;
constexpr int UsageLeft = 80;
constexpr int UsageDown = 81;
constexpr int UsageUp = 82;

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace

int PadButtonOfStandard(int index) {
    constexpr int Standard[] = {PadA,      PadB,        PadX,        PadY,         PadLeftShoulder, PadRightShoulder,
                                -1,        -1,          PadBack,     PadStart,     PadLeftStick,    PadRightStick,
                                PadDpadUp, PadDpadDown, PadDpadLeft, PadDpadRight, PadGuide};
    return index >= 0 && index < static_cast<int>(std::size(Standard)) ? Standard[index] : -1;
}

PadKeyboard::PadKeyboard(const KeyMap& map) {
    keysOf[PadStickUp] = {UsageUp};
    keysOf[PadStickDown] = {UsageDown};
    keysOf[PadStickLeft] = {UsageLeft};
    keysOf[PadStickRight] = {UsageRight};
    for (const auto& [name, codes] : map.buttons) {
        const auto named = std::find(PadButtonNames.begin(), PadButtonNames.end(), name);
        if (named == PadButtonNames.end()) continue;
        const auto button = static_cast<size_t>(named - PadButtonNames.begin());
        // UsageAtCode gives 0 for a code without a key, and the usage must also fit holds, which
        // Set indexes unchecked.
        for (const KeyCode code : codes)
            if (const int usage = UsageAtCode(code); usage > 0 && usage < static_cast<int>(holds.size()))
                keysOf[button].push_back(usage);
    }
}

std::vector<uint8_t> PadKeyboard::Set(int32_t pad, int input, bool down) {
    std::bitset<PadInputCount>& inputs = held[pad];
    // A repeated state must stop here: counting one press twice would leave the key down after its
    // single release.
    if (input < 0 || input >= PadInputCount || inputs[input] == down) return {};
    inputs[input] = down;
    std::vector<uint8_t> bytes;
    for (const int usage : keysOf[input]) {
        uint8_t& count = holds[static_cast<size_t>(usage)];
        count = static_cast<uint8_t>(down ? count + 1 : count - 1);
        // With two inputs on one key, the presses count 1, 2 and send bytes at 1; the releases
        // count 1, 0 and send bytes at 0.
        if (count == (down ? 1 : 0)) Append(bytes, SetOneBytes(usage, down, KeyMods{}));
    }
    return bytes;
}

std::vector<uint8_t> PadKeyboard::Button(int32_t pad, int button, bool down) {
    if (button < 0 || button >= PadButtonCount) return {};
    return Set(pad, button, down);
}

std::vector<uint8_t> PadKeyboard::Axis(int32_t pad, int axis, int16_t value) {
    if (axis != PadAxisLeftX && axis != PadAxisLeftY) return {};
    const bool across = axis == PadAxisLeftX;
    const int low = across ? PadStickLeft : PadStickUp;
    const int high = across ? PadStickRight : PadStickDown;
    const std::bitset<PadInputCount>& inputs = held[pad];
    // Between the two marks the old state stays: 14000 keeps a held direction held but does not
    // press a free one.
    const auto pushed = [](bool wasHeld, int amount) {
        return wasHeld ? amount >= StickReleaseBelow : amount > StickPressAt;
    };
    // The negation is done in int, so -32768 becomes 32768 without overflow.
    std::vector<uint8_t> bytes = Set(pad, low, pushed(inputs[low], -value));
    Append(bytes, Set(pad, high, pushed(inputs[high], value)));
    return bytes;
}

std::vector<uint8_t> PadKeyboard::Removed(int32_t pad) {
    std::vector<uint8_t> bytes;
    for (int input = 0; input < PadInputCount; ++input) Append(bytes, Set(pad, input, false));
    // Erased only after the loop, since Set looks the controller up with held[pad] and would
    // create the entry again.
    held.erase(pad);
    return bytes;
}
