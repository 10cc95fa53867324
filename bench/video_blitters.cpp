// Nanoseconds per call of the page copy and fill, two blitters and a full-screen picture
// read, beside a plain 64000-byte memcpy measured in the same run.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "launcher/Launch.h"
#include "platform/Heap.h"
#include "platform/Machine.h"
#include "platform/StartState.h"
#include "video/Pictures.h"
#include "video/Sprites.h"
#include "video/Video.h"

namespace {

// Gives the mean over all calls, with the loop's own cost included. The call's index goes to `f`,
// so that a caller can vary its arguments from one call to the next.
template <typename F> double NsPerCall(long calls, F f) {
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < calls; ++i) {
        f(i);
        // Tells the compiler that memory may be read and changed here, so it cannot drop or merge
        // the stores of successive calls.
        asm volatile("" ::: "memory");
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    return took.count() / static_cast<double>(calls);
}

// A 320 x 200 picture of stripes (runs) and noise (single pixels), as menus and levels mix them.
std::vector<uint8_t> FullScreenPicture() {
    std::vector<uint8_t> file(128, 0);
    file[0] = 10;
    file[3] = 8;
    // The last column and row, not the size: 319 is stored low byte first, as 0x3F and 0x01.
    file[8] = 319 & 0xFF;
    file[9] = 319 >> 8;
    file[10] = 199;
    uint32_t seed = 1;
    for (int row = 0; row < 200; ++row) {
        // Four runs of 40 fill the left 160 pixels. The byte after a count is taken as it is, so
        // rows 192 to 199 may use colours from 0xC0 up.
        for (int run = 0; run < 4; ++run) file.insert(file.end(), {0xC0 | 40, static_cast<uint8_t>(row)});
        for (int x = 160; x < 320; ++x) {
            seed = seed * 134775813u + 1u;
            // A byte from 0xC0 up would be read as a run count. The remainder keeps each one below
            // that, so that it stands for a single pixel.
            file.push_back(static_cast<uint8_t>((seed >> 24) % 0xC0));
        }
    }
    file.push_back(12);
    file.insert(file.end(), 768, 0x80);
    return file;
}

void Report(const char* what, double ns) { std::printf("%-28s %10.1f ns per call\n", what, ns); }

} // namespace

int main() {
    const auto dir = std::filesystem::temp_directory_path() / "pibbets-bench-video";
    std::filesystem::create_directories(dir);
    {
        const std::vector<uint8_t> picture = FullScreenPicture();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // LoadPicture reads it.
        std::ofstream(dir / "screen.gfx", std::ios::binary)
            .write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
    }
    MachineSettings settings;
    settings.dataDir = dir;
    settings.saveDir = dir;
    ResetMachine(settings);
    ResetProgramState();
    AllocPages(5);
    SetClipRect(1, 13, 318, 198);

    SpriteFrame frame{16, 16, 0, GetMem(256), 256};
    for (uint32_t i = 0; i < 256; ++i) PokeByte(frame.pixels.Linear() + i, static_cast<uint8_t>(i % 3 ? i : 0));
    ColourSet diggable;
    for (int c = 10; c < 200; c += 2) diggable.Add(static_cast<uint8_t>(c));

    // Called through a volatile pointer, so the copy cannot be folded away.
    static void* (*volatile plainCopy)(void*, const void*, size_t) = std::memcpy;
    // Static, so that the lambdas below can use them without a capture.
    static std::vector<uint8_t> from(64000), to(64000);
    const double plain = NsPerCall(200000, [](long) { plainCopy(to.data(), from.data(), to.size()); });
    const double copy = NsPerCall(200000, [](long) { CopyPage(Video.PageTable[1], Video.PageTable[2]); });
    Report("memcpy of 64000 bytes", plain);
    Report("CopyPage", copy);
    // The goal is only printed: a higher ratio does not change the exit code.
    std::printf("%-28s %10.2f (goal: at most 1.5)\n", "CopyPage / memcpy", copy / plain);
    Report("FillPage", NsPerCall(200000, [](long i) { FillPage(static_cast<uint8_t>(i), Video.PageTable[3]); }));
    // x runs from -5 to 324 and y from 0 to 189, so some sprites reach over the left or right edge
    // of the screen.
    Report("DrawSpriteClipped 16x16", NsPerCall(2000000, [&](long i) {
               DrawSpriteClipped(static_cast<int16_t>(i % 330 - 5), static_cast<int16_t>(i % 190), frame,
                                 Video.PageTable[1]);
           }));
    Report("StampSpriteInSet 16x16", NsPerCall(2000000, [&](long i) {
               StampSpriteInSet(static_cast<int16_t>(i % 330 - 5), static_cast<int16_t>(i % 190), 0, diggable, frame,
                                Video.PageTable[2], Video.PageTable[2]);
           }));
    Palette palette{};
    Report("LoadPicture 320x200",
           NsPerCall(2000, [&](long) { LoadPicture(0, 0, "screen.gfx", palette, Video.PageTable[4]); }));
    // The same bytes decoded from memory: what LoadPicture takes beyond this is mostly the file's
    // share.
    const std::vector<uint8_t> picture = FullScreenPicture();
    Report("  of which decoding",
           NsPerCall(2000, [&](long) { ReadPictureBytes(picture, 0, 0, palette, Video.PageTable[4], false); }));
    std::filesystem::remove_all(dir);
    return 0;
}
