// Machine seconds per wall second of a looping animation play, headless, over one minute of
// machine time: the player spends nearly all of it polling the fine timer.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "anim/AnimationPlayer.h"
#include "fli/FliWriter.h"
#include "platform/Bios.h"
#include "platform/KeyboardController.h"
#include "platform/Machine.h"

int main() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "pibbets-bench-animation";
    fs::create_directories(dir);
    std::vector<FliFrame> frames(20);
    for (size_t f = 0; f < frames.size(); ++f) {
        // The value is the row, plus 3 per frame, plus one per 40 columns: row 10, column 80 of
        // frame 2 gives 10 + 6 + 2 = 18. Successive frames therefore differ in their pixels as
        // well as their palette.
        for (size_t i = 0; i < FliPixels; ++i)
            frames[f].pixels[i] = static_cast<uint8_t>(i / 320 + f * 3 + (i % 320) / 40);
        for (size_t i = 0; i < 768; ++i) frames[f].palette[i] = static_cast<uint8_t>((i + f) & 0x3F);
    }
    const std::vector<uint8_t> file = EncodeFli(frames, 5);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the player opens it.
    std::ofstream(dir / "anim.fli", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

    MachineSettings settings;
    settings.dataDir = dir;
    ResetMachine(settings);
    BiosSetVideoMode(0x13);
    // Queued before the play starts, since the call below does not return until a key is waiting.
    // This byte is what ends the loop, at 60 machine seconds.
    KbcArrive(60 * NsPerSecond, 0x39);
    const auto start = std::chrono::steady_clock::now();
    // The stop frame of 0 selects looping; the pause frame of 0 pauses in every timed step, here
    // for 0 ms.
    PlayAnimation("anim.fli", 0, 0, 0, 0);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double machine = static_cast<double>(MachineTimeNs()) / NsPerSecond;
    std::printf("animation: %.1f machine s in %.3f wall s: %.0f machine s per wall s\n", machine, wall, machine / wall);
    fs::remove_all(dir);
    return 0;
}
