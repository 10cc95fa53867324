// The window and its renderer: the VGA screen shown through the DAC in the display's 4:3
// shape, scaled up by whole factors first and then to the exact size with linear filtering,
// so edges stay crisp and every source row is equally tall.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/SoftScaler.h"

struct DisplayOptions {
    int scale = 0; // 0: the largest whole factor that fits
    bool fullscreen = false;
    bool aspect = true;
    bool vsync = true;
};

// The part of a W x H output the picture fills: the largest area of its shape, centred.
SDL_Rect PictureArea(int outputW, int outputH, bool aspect);
// The largest whole scale of the picture's shape that fits these bounds, at least 1.
int FittingScale(int boundsW, int boundsH, bool aspect);

class Display {
  public:
    Display() = default;
    ~Display();
    // It owns its SDL handles: one owner each.
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    // A hidden window; false with a reason when there is none to be had.
    bool Open(const DisplayOptions& options, std::string& error);
    // Draws into any renderer, or scales on the processor into any surface (a test's).
    bool Attach(SDL_Renderer* renderer, bool aspect, std::string& error);
    void AttachSurface(SDL_Surface* surface, bool aspect);
    void Show();
    void Hide();
    void ToggleFullscreen();
    // The screen through the DAC; without a screen (text mode) the window is black.
    void Draw(const uint8_t* screen, const uint8_t* dac);
    // 320 x 200 pixels of 0xRRGGBB: the screen with what the host draws over it.
    void DrawPixels(const uint32_t* rgb);
    // The menu's size: a whole factor of the picture's shape, 0 for the largest that fits,
    // or full screen; and the shape.
    void SetSize(int scale, bool fullscreen);
    void SetAspect(bool keepAspect);
    SDL_Window* Window() const { return window; }

  private:
    bool OpenRenderer(const DisplayOptions& o, Uint32 flags, int w, int h);
    void Upload(const uint32_t* argb);
    void Convert(const uint8_t* screen, const uint8_t* dac);
    bool EnsureSharp(int factorX, int factorY);
    void DrawWithRenderer(const uint32_t* argb);
    void DrawOnSurface(const uint32_t* argb);

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool ownsRenderer = false;
    SDL_Texture* source = nullptr; // 320 x 200
    SDL_Texture* sharp = nullptr;  // the whole-factor enlargement
    int sharpW = 0, sharpH = 0;
    SDL_Surface* surface = nullptr; // scaled into on the processor when there is no renderer
    SoftScaler scaler;
    SDL_Surface* drawnSurface = nullptr; // the surface the scaler's output is kept in
    int drawnW = 0, drawnH = 0;
    std::vector<uint32_t> converted = std::vector<uint32_t>(320 * 200); // ARGB
    bool aspect = true;
};
