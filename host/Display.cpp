/*
 * The 320 x 200 picture reaches the window in one of two ways: as a texture through an SDL
 * renderer, or scaled by the processor onto a surface. Open chooses the way, and Attach and
 * AttachSurface set up a renderer or surface, which may also come from a caller. Draw turns
 * palette indices into 32-bit colours, DrawPixels takes ready colours, and both then follow
 * whichever way is set: a renderer if there is one, otherwise the surface.
 */
#include "host/Display.h"

#include <algorithm>
#include <cstring>

#include "host/GraphicsCard.h"
#include "launcher/DataFolder.h"
#include "launcher/Png.h"
#include "platform/Vga.h"

namespace {

constexpr int DecorationMarginPx = 48; // room left for the window's title bar

// The 4:3 shape of the display: 320 x 200 shown as 320 x 240.
constexpr int AspectHeight = ScreenHeight * 6 / 5;

int ShapeH(bool aspect) { return aspect ? AspectHeight : ScreenHeight; }

// The desktop's own icon for the window, where the program's icon files are found.
void SetIcon(SDL_Window* window) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const std::filesystem::path file = IconFile(32);
    if (file.empty() || !ReadPngRgba(file.string(), w, h, rgba)) return;
    // The surface borrows the pixels of rgba, so rgba must outlive it. SDL keeps its own copy for
    // the window, so both can go afterwards.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

bool IsSdlSoftwareRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 &&
           ((info.flags & SDL_RENDERER_SOFTWARE) || std::strcmp(info.name, "software") == 0);
}

} // namespace

// The largest centred area of the right shape. An output of 1920 x 1080 with the 4:3 shape is too
// wide: the width becomes 1080 * 320 / 240 = 1440, with borders of 240 at the left and right.
SDL_Rect PictureArea(int outputW, int outputH, bool aspect) {
    const int shapeH = ShapeH(aspect);
    SDL_Rect r{0, 0, outputW, outputH};
    if (int64_t{outputW} * shapeH > int64_t{outputH} * ScreenWidth) r.w = outputH * ScreenWidth / shapeH;
    else r.h = outputW * shapeH / ScreenWidth;
    r.x = (outputW - r.w) / 2;
    r.y = (outputH - r.h) / 2;
    return r;
}

// The largest whole scale that fits, but at least 1. Bounds of 1920 x 1040 at 4:3 allow 6 across
// but 992 / 240 = 4 down, so 4.
int FittingScale(int boundsW, int boundsH, bool aspect) {
    return std::max(1, std::min(boundsW / ScreenWidth, (boundsH - DecorationMarginPx) / ShapeH(aspect)));
}

// Textures go before their renderer and the renderer before its window. A renderer handed to
// Attach from outside stays with its owner.
Display::~Display() {
    if (sharp) SDL_DestroyTexture(sharp);
    if (source) SDL_DestroyTexture(source);
    if (renderer && ownsRenderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
}

bool Display::Open(const DisplayOptions& o, std::string& error) {
    // These bounds stand if SDL cannot tell the real ones.
    SDL_Rect bounds{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &bounds);
    const int scale = o.scale > 0 ? o.scale : FittingScale(bounds.w, bounds.h, o.aspect);
    const int w = ScreenWidth * scale, h = ShapeH(o.aspect) * scale;
    const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // A driver named through the hint is tried even when no graphics card is found.
    const bool tryRenderer = SDL_GetHint(SDL_HINT_RENDER_DRIVER) || HasGraphicsCard();
    if (!tryRenderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window = SDL_CreateWindow("Pibbets", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    const bool ok = window && (!tryRenderer || OpenRenderer(o, flags, w, h));
    if (!ok) {
        error = SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window, ScreenWidth, ShapeH(o.aspect));
    SetIcon(window);
    // No surface is passed, because DrawOnSurface asks the window for its own.
    if (!renderer) AttachSurface(nullptr, o.aspect);
    return renderer ? Attach(renderer, o.aspect, error) : true;
}

// A renderer on the graphics card; one that turns out to draw in software is given up for
// scaling on the processor, which costs less for this picture.
bool Display::OpenRenderer(const DisplayOptions& o, Uint32 flags, int w, int h) {
    SDL_Renderer* created =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    // SDL's own software renderer scales every frame twice: our scaler does it once.
    if (created && !IsSdlSoftwareRenderer(created) &&
        (SDL_GetHint(SDL_HINT_RENDER_DRIVER) || !RendersOpenGlInSoftware(created))) {
        renderer = created;
        ownsRenderer = true;
        return true;
    }
    // Falling back is no failure: the result is true if the new window opens, and renderer stays
    // null, which sends Open to the surface path. The old renderer has to go before its window.
    if (created) SDL_DestroyRenderer(created);
    SDL_DestroyWindow(window); // a fresh window without OpenGL for the plain framebuffer
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window = SDL_CreateWindow("Pibbets", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    return window != nullptr;
}

bool Display::Attach(SDL_Renderer* r, bool keepAspect, std::string& error) {
    renderer = r;
    aspect = keepAspect;
    source =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, ScreenWidth, ScreenHeight);
    if (!source) error = SDL_GetError();
    else SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
    return source != nullptr;
}

void Display::AttachSurface(SDL_Surface* target, bool keepAspect) {
    surface = target;
    aspect = keepAspect;
    converted.assign(ScreenWidth * ScreenHeight, 0);
}

void Display::Show() { SDL_ShowWindow(window); }
void Display::Hide() { SDL_HideWindow(window); }

void Display::ToggleFullscreen() {
    const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The 256 colours are worked out first, so each pixel costs one lookup. A DAC value has 6 bits,
// and its top bits are repeated at the bottom to fill 8: 63 becomes 255 and 32 becomes 130.
void Display::Convert(const uint8_t* screen, const uint8_t* dac) {
    Uint32 colours[256];
    for (int i = 0; i < 256; ++i) {
        Uint32 argb = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const Uint32 v = dac[i * 3 + c] & 0x3Fu;
            argb |= ((v << 2) | (v >> 4)) << (16 - 8 * c);
        }
        colours[i] = argb;
    }
    for (int i = 0; i < ScreenWidth * ScreenHeight; ++i) converted[i] = colours[screen[i]];
}

void Display::Upload(const uint32_t* argb) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(source, nullptr, &pixels, &pitch) != 0) return;
    // Copied row by row, since the texture's pitch may be wider than a row of the picture.
    for (int y = 0; y < ScreenHeight; ++y)
        std::memcpy(static_cast<uint8_t*>(pixels) + y * pitch, argb + y * ScreenWidth, ScreenWidth * 4);
    SDL_UnlockTexture(source);
}

// Keeps the enlarged texture until a factor changes. If it cannot be made, the result is false and
// the caller draws straight from source.
bool Display::EnsureSharp(int factorX, int factorY) {
    if (sharp && sharpW == ScreenWidth * factorX && sharpH == ScreenHeight * factorY) return true;
    if (sharp) SDL_DestroyTexture(sharp);
    sharpW = ScreenWidth * factorX;
    sharpH = ScreenHeight * factorY;
    sharp = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, sharpW, sharpH);
    if (sharp) SDL_SetTextureScaleMode(sharp, SDL_ScaleModeLinear);
    return sharp != nullptr;
}

// A null screen draws a black window, and dac is then not read.
void Display::Draw(const uint8_t* screen, const uint8_t* dac) {
    if (screen) Convert(screen, dac);
    const uint32_t* argb = screen ? converted.data() : nullptr;
    if (renderer) DrawWithRenderer(argb);
    else DrawOnSurface(argb);
}

void Display::DrawPixels(const uint32_t* rgb) {
    for (int i = 0; i < ScreenWidth * ScreenHeight; ++i) converted[i] = 0xFF000000u | rgb[i];
    if (renderer) DrawWithRenderer(converted.data());
    else DrawOnSurface(converted.data());
}

void Display::SetSize(int scale, bool fullscreen) {
    const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Fullscreen is left before the size is set, so that the new size applies to an ordinary
    // window.
    if (full != fullscreen) SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (fullscreen) return;
    SDL_Rect bounds{0, 0, 1024, 768};
    // Asks about the display the window is on now, which need not be the first one.
    SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &bounds);
    const int factor = scale > 0 ? scale : FittingScale(bounds.w, bounds.h, aspect);
    SDL_SetWindowSize(window, ScreenWidth * factor, ShapeH(aspect) * factor);
}

void Display::SetAspect(bool keepAspect) {
    aspect = keepAspect;
    drawnSurface = nullptr; // the border moves
    SDL_SetWindowMinimumSize(window, ScreenWidth, ShapeH(aspect));
}

void Display::DrawWithRenderer(const uint32_t* argb) {
    SDL_Texture* picture = nullptr;
    SDL_Rect area{};
    if (argb) {
        Upload(argb);
        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(renderer, &outW, &outH);
        area = PictureArea(outW, outH, aspect);
        const int fx = std::max(1, area.w / ScreenWidth), fy = std::max(1, area.h / ScreenHeight);
        picture = source;
        // An area that is no whole multiple is drawn in two steps. For 1440 x 1080 the factors are
        // 4 and 5: the picture is enlarged to 1280 x 1000 with hard edges, then stretched smoothly
        // to the area. One nearest step would give pixels of uneven width.
        if ((area.w != ScreenWidth * fx || area.h != ScreenHeight * fy) && EnsureSharp(fx, fy)) {
            SDL_SetRenderTarget(renderer, sharp);
            SDL_RenderCopy(renderer, source, nullptr, nullptr);
            SDL_SetRenderTarget(renderer, nullptr);
            picture = sharp;
        }
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    // The clear paints the borders, and the whole window when there is no picture.
    SDL_RenderClear(renderer);
    if (picture) SDL_RenderCopy(renderer, picture, nullptr, &area);
    SDL_RenderPresent(renderer);
}

void Display::DrawOnSurface(const uint32_t* argb) {
    // Fetched for every drawing, because SDL makes a new window surface after a resize and the old
    // pointer is then invalid.
    SDL_Surface* s = window ? SDL_GetWindowSurface(window) : surface;
    if (!s) return;
    const SDL_Rect area = PictureArea(s->w, s->h, aspect);
    // The border is cleared once for each surface, size and blank; the picture's rows are
    // drawn where they changed.
    if (!argb || s != drawnSurface || s->w != drawnW || s->h != drawnH) {
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
        // The fill has wiped the picture too, so the scaler must forget the rows it drew;
        // otherwise unchanged rows would stay black.
        scaler.Forget();
        // After a blank this is null, so the next picture starts with a full clear and redraw.
        drawnSurface = argb ? s : nullptr;
        drawnW = s->w;
        drawnH = s->h;
    }
    if (argb) {
        // ARGB8888 and RGB888 keep the colours in the same bits, so they need no change. For other
        // formats the pixels are mapped in place; argb points into converted, and each entry is
        // read before it is overwritten.
        if (s->format->format != SDL_PIXELFORMAT_ARGB8888 && s->format->format != SDL_PIXELFORMAT_RGB888)
            for (int i = 0; i < ScreenWidth * ScreenHeight; ++i)
                converted[i] = SDL_MapRGB(s->format, argb[i] >> 16 & 0xFF, argb[i] >> 8 & 0xFF, argb[i] & 0xFF);
        if (s->format->BytesPerPixel == 4 && SDL_LockSurface(s) == 0) {
            scaler.Resize(area.w, area.h);
            // The start address skips the top border by rows and the left border by 4 bytes a
            // pixel.
            scaler.Scale(converted.data(), static_cast<uint8_t*>(s->pixels) + area.y * s->pitch + area.x * 4, s->pitch);
            SDL_UnlockSurface(s);
        }
    }
    // A surface given by a caller is only drawn on; putting it on show is up to that caller.
    if (window) SDL_UpdateWindowSurface(window);
}
