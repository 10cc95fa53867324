// The floor any native port pays, written as a plain SDL program would be: a 320 x 200 8-bit
// screen turned into the window 70 times a second, through the palette into a streaming
// texture and one scaled copy of it to the window's 4:3 area, with the renderer the game's
// host picks.
//   bench-floor --seconds S      runs S seconds, for the CPU and memory figures
//   bench-floor --micro N        times N frames of each step and prints them
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/GraphicsCard.h"

namespace {

// The 200 lines are stretched to the height of 240, which gives the picture a 4:3 shape.
constexpr int ScreenW = 320, ScreenH = 200, ShapeH = 240, DecorationMarginPx = 48;
// Rounded down to 14285714 ns.
constexpr int FrameNs = 1'000'000'000 / 70;

struct Floor {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* source = nullptr;
    SDL_Rect area{};
    std::vector<uint8_t> screen = std::vector<uint8_t>(ScreenW * ScreenH);
    // Red, green and blue for each of 256 colours, 6 bits apiece.
    uint8_t dac[768] = {};
};

// The same window size as the game's window; SDL's own software renderer unless a graphics
// card draws faster.
bool Open(Floor& f) {
    SDL_Rect bounds{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &bounds);
    const int scale = std::max(1, std::min(bounds.w / ScreenW, (bounds.h - DecorationMarginPx) / ShapeH));
    const int w = ScreenW * scale, h = ShapeH * scale;
    if (!HasGraphicsCard()) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    f.window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    if (!f.window) return false;
    if (HasGraphicsCard()) f.renderer = SDL_CreateRenderer(f.window, -1, SDL_RENDERER_ACCELERATED);
    if (f.renderer && RendersOpenGlInSoftware(f.renderer)) {
        SDL_DestroyRenderer(f.renderer);
        SDL_DestroyWindow(f.window);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        f.window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
        f.renderer = nullptr;
    }
    if (!f.renderer && f.window) f.renderer = SDL_CreateRenderer(f.window, -1, SDL_RENDERER_SOFTWARE);
    if (!f.renderer) return false;
    f.source = SDL_CreateTexture(f.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, ScreenW, ScreenH);
    f.area = {0, 0, w, h};
    if (!f.source) return false;
    SDL_SetTextureScaleMode(f.source, SDL_ScaleModeNearest);
    for (int i = 0; i < 768; ++i) f.dac[i] = static_cast<uint8_t>((i * 7) & 0x3F);
    return true;
}

void Upload(Floor& f) {
    Uint32 colours[256];
    for (int i = 0; i < 256; ++i) {
        Uint32 argb = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const Uint32 v = f.dac[i * 3 + c] & 0x3Fu;
            argb |= ((v << 2) | (v >> 4)) << (16 - 8 * c);
        }
        colours[i] = argb;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(f.source, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < ScreenH; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < ScreenW; ++x) row[x] = colours[f.screen[y * ScreenW + x]];
    }
    SDL_UnlockTexture(f.source);
}

void Scale(Floor& f) {
    SDL_SetRenderDrawColor(f.renderer, 0, 0, 0, 255);
    SDL_RenderClear(f.renderer);
    SDL_RenderCopy(f.renderer, f.source, nullptr, &f.area);
}

// Something new on the screen every frame, as a game's picture moves.
void Animate(Floor& f, int frame) {
    for (int y = 0; y < ScreenH; ++y) std::memset(&f.screen[y * ScreenW], (y + frame) & 0xFF, ScreenW);
}

bool Quit() {
    SDL_Event e;
    // Polling also keeps the window answering the desktop during the run.
    while (SDL_PollEvent(&e))
        if (e.type == SDL_QUIT) return true;
    return false;
}

void RunFor(Floor& f, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (int frame = 0; !Quit(); ++frame) {
        // Counted from the start, not from the last frame, so delays do not add up; a late frame
        // is drawn at once. The product needs 64 bits, as an int would overflow after 150 frames.
        const auto due = start + std::chrono::nanoseconds(int64_t{frame} * FrameNs);
        // Tests the due time, not the clock: one second covers frames 0 to 70, since frame 70 is
        // due at 999999980 ns.
        if (due - start > std::chrono::duration<double>(seconds)) break;
        std::this_thread::sleep_until(due);
        Animate(f, frame);
        Upload(f);
        Scale(f);
        SDL_RenderPresent(f.renderer);
    }
}

double MicrosecondsPer(int frames, Floor& f, void (*step)(Floor&)) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) step(f);
    SDL_RenderFlush(f.renderer);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / frames;
}

void Micro(Floor& f, int frames) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(f.renderer, &info);
    std::printf("floor-renderer %s %dx%d\n", info.name, f.area.w, f.area.h);
    std::printf("palette-upload-us %.1f\n", MicrosecondsPer(frames, f, Upload));
    std::printf("scale-us %.1f\n", MicrosecondsPer(frames, f, Scale));
    std::printf("present-us %.1f\n", MicrosecondsPer(frames, f, [](Floor& g) { SDL_RenderPresent(g.renderer); }));
}

} // namespace

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    if (argc != 3 || (std::strcmp(argv[1], "--seconds") != 0 && std::strcmp(argv[1], "--micro") != 0)) {
        std::fprintf(stderr, "usage: %s --seconds S | --micro FRAMES\n", argv[0]);
        return 64;
    }
    Floor f;
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !Open(f)) {
        std::fprintf(stderr, "bench-floor: no window: %s\n", SDL_GetError());
        return 1;
    }
    Animate(f, 0); // lit from the first picture on, as a watcher from outside waits for that
    Upload(f);
    Scale(f);
    SDL_RenderPresent(f.renderer);
    std::printf("floor-first-picture-ms %.1f\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (std::strcmp(argv[1], "--micro") == 0) Micro(f, std::max(1, std::atoi(argv[2])));
    else RunFor(f, std::atof(argv[2]));
    SDL_Quit();
    return 0;
}
