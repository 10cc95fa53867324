/*
 * Turns controller input into scan code bytes by counting, per key, how many inputs hold it.
 * Button and Axis reduce their events to numbered inputs and pass them to Set, which drops
 * repeats, updates the counts and emits bytes when a key changes state. The counts are shared by
 * all controllers, while held keeps each controller's inputs apart.
 */
#include "host/PadKeyboard.h"

#include "host/ScanCodes.h"

namespace {

constexpr int PadStickDown = PadStickUp + 1;
constexpr int PadStickLeft = PadStickUp + 2;
constexpr int PadStickRight = PadStickUp + 3;
// The stick counts as pushed past this and as back again below the lower mark.
constexpr int StickPressAt = 16000;
// At 13000 a pushed stick stays pushed but a resting one does not become so, which stops chatter
// around a single threshold.
constexpr int StickReleaseBelow = 12000;

struct PadMapping {
    int input;
    SDL_Scancode keys[2];
};

// A chooses in menus (Enter) and acts in levels (Ctrl) at once.
constexpr PadMapping Mappings[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, {SDL_SCANCODE_UP}},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {SDL_SCANCODE_DOWN}},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {SDL_SCANCODE_LEFT}},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {SDL_SCANCODE_RIGHT}},
    {PadStickUp, {SDL_SCANCODE_UP}},
    {PadStickDown, {SDL_SCANCODE_DOWN}},
    {PadStickLeft, {SDL_SCANCODE_LEFT}},
    {PadStickRight, {SDL_SCANCODE_RIGHT}},
    {SDL_CONTROLLER_BUTTON_A, {SDL_SCANCODE_RETURN, SDL_SCANCODE_LCTRL}},
    {SDL_CONTROLLER_BUTTON_X, {SDL_SCANCODE_SPACE}},
    {SDL_CONTROLLER_BUTTON_B, {SDL_SCANCODE_ESCAPE}},
    {SDL_CONTROLLER_BUTTON_START, {SDL_SCANCODE_P}},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {SDL_SCANCODE_LSHIFT}},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {SDL_SCANCODE_RSHIFT}},
};

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace

std::vector<uint8_t> PadKeyboard::Set(SDL_JoystickID pad, int input, bool down) {
    std::bitset<PadInputCount>& inputs = held[pad];
    // Repeats stop here; counting one press twice would leave the key down after its release.
    if (input < 0 || input >= PadInputCount || inputs[input] == down) return {};
    inputs[input] = down;
    std::vector<uint8_t> bytes;
    for (const PadMapping& m : Mappings) {
        if (m.input != input) continue;
        for (const SDL_Scancode key : m.keys) {
            if (key == SDL_SCANCODE_UNKNOWN) continue;
            uint8_t& count = holds[key];
            count = static_cast<uint8_t>(down ? count + 1 : count - 1);
            // D-pad up and then stick up take the count to 1 and 2, and only the 1 sends a press;
            // letting both go gives 1 and 0, and only the 0 sends a release.
            if (count == (down ? 1 : 0)) Append(bytes, ScanCodeBytes(key, down, KMOD_NONE));
        }
    }
    return bytes;
}

std::vector<uint8_t> PadKeyboard::Button(SDL_JoystickID pad, int button, bool down) {
    // From PadStickUp on, the numbers mean stick directions, which a button must not set.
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
    // At -20000 the low side sees 20000 and is pushed, while the high side sees -20000 and is let
    // go.
    std::vector<uint8_t> bytes = Set(pad, low, pushed(inputs[low], -value));
    Append(bytes, Set(pad, high, pushed(inputs[high], value)));
    return bytes;
}

std::vector<uint8_t> PadKeyboard::Removed(SDL_JoystickID pad) {
    std::vector<uint8_t> bytes;
    // Each release has to pass through Set before the erase, so that the shared counts drop too.
    for (int input = 0; input < PadInputCount; ++input) Append(bytes, Set(pad, input, false));
    held.erase(pad);
    return bytes;
}
