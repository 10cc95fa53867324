#include "host/PadKeyboard.h"

#include "host/ScanCodes.h"

namespace {

constexpr int PadStickDown = PadStickUp + 1;
constexpr int PadStickLeft = PadStickUp + 2;
constexpr int PadStickRight = PadStickUp + 3;
// The stick counts as pushed past this and as back again below the lower mark.
constexpr int StickPressAt = 16000;
constexpr int StickReleaseBelow = 12000;

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace

PadKeyboard::PadKeyboard(const KeyMap& map) {
    keysOf[PadStickUp] = {SDL_SCANCODE_UP};
    keysOf[PadStickDown] = {SDL_SCANCODE_DOWN};
    keysOf[PadStickLeft] = {SDL_SCANCODE_LEFT};
    keysOf[PadStickRight] = {SDL_SCANCODE_RIGHT};
    for (const auto& [name, codes] : map.buttons) {
        const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
        if (button == SDL_CONTROLLER_BUTTON_INVALID) continue;
        for (const KeyCode code : codes)
            if (const SDL_Scancode key = KeyAtCode(code); key != SDL_SCANCODE_UNKNOWN) keysOf[button].push_back(key);
    }
}

std::vector<uint8_t> PadKeyboard::Set(SDL_JoystickID pad, int input, bool down) {
    std::bitset<PadInputCount>& inputs = held[pad];
    if (input < 0 || input >= PadInputCount || inputs[input] == down) return {};
    inputs[input] = down;
    std::vector<uint8_t> bytes;
    for (const SDL_Scancode key : keysOf[input]) {
        uint8_t& count = holds[key];
        count = static_cast<uint8_t>(down ? count + 1 : count - 1);
        if (count == (down ? 1 : 0)) Append(bytes, ScanCodeBytes(key, down, KMOD_NONE));
    }
    return bytes;
}

std::vector<uint8_t> PadKeyboard::Button(SDL_JoystickID pad, int button, bool down) {
    if (button >= PadStickUp) return {};
    return Set(pad, button, down);
}

std::vector<uint8_t> PadKeyboard::Axis(SDL_JoystickID pad, int axis, int16_t value) {
    if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return {};
    const bool across = axis == SDL_CONTROLLER_AXIS_LEFTX;
    const int low = across ? PadStickLeft : PadStickUp;
    const int high = across ? PadStickRight : PadStickDown;
    const std::bitset<PadInputCount>& inputs = held[pad];
    const auto pushed = [](bool wasHeld, int amount) {
        return wasHeld ? amount >= StickReleaseBelow : amount > StickPressAt;
    };
    std::vector<uint8_t> bytes = Set(pad, low, pushed(inputs[low], -value));
    Append(bytes, Set(pad, high, pushed(inputs[high], value)));
    return bytes;
}

std::vector<uint8_t> PadKeyboard::Removed(SDL_JoystickID pad) {
    std::vector<uint8_t> bytes;
    for (int input = 0; input < PadInputCount; ++input) Append(bytes, Set(pad, input, false));
    held.erase(pad);
    return bytes;
}
