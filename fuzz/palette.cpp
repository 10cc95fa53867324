// The palette file: any failure is one BEL and the palette keeps what it held.
#include "FuzzRig.h"
#include "video/Pictures.h"

namespace {

Bytes Input;

void Read() {
    Palette palette;
    palette.fill(21);
    ReadPaletteBytes(Input, palette);
    if (Input.size() < palette.size())
        for (const uint8_t v : palette) Require(v == 21, "a short palette file leaves the palette alone");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FreshMachine();
    Input.assign(data, data + size);
    RunGuarded(Read);
    return 0;
}
