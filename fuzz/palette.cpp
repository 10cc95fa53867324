// The palette file: a short one is one BEL, its bytes are taken and the rest is kept.
#include "FuzzRig.h"
#include "video/Pictures.h"

namespace {

Bytes Input;

void Read() {
    Palette palette;
    palette.fill(21);
    ReadPaletteBytes(Input, palette);
    if (Input.size() >= palette.size()) return;
    for (size_t i = 0; i < palette.size(); ++i)
        Require(palette[i] == (i < Input.size() ? Input[i] : 21), "a short palette file takes just its bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FreshMachine();
    Input.assign(data, data + size);
    RunGuarded(Read);
    return 0;
}
