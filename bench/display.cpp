// The game's own way to the window without a graphics card: the screen through the DAC into
// 32-bit pixels and scaled on the processor into a 960 x 720 framebuffer (a plain surface
// here, so no X server takes part). Prints microseconds per frame.
#include <chrono>
#include <cstdio>
#include <vector>

#include "host/Display.h"

namespace {

constexpr int Frames = 300, ScreenBytes = 320 * 200, WindowW = 960, WindowH = 720;

} // namespace

int main() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, WindowW, WindowH, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!surface) {
        std::fprintf(stderr, "bench-display: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<uint8_t> screen(ScreenBytes), dac(768);
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>(i * 7 & 63);
    Display display;
    display.AttachSurface(surface, true);
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < Frames; ++frame) {
        for (int p = 0; p < ScreenBytes; p += 61) screen[p] = static_cast<uint8_t>(frame + p);
        display.Draw(screen.data(), dac.data());
    }
    const double draw =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / Frames;
    std::printf("display-draw-us %.1f\n", draw);
    SDL_FreeSurface(surface);
    return 0;
}
