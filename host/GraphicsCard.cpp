/*
 * Decides whether drawing through a renderer is worthwhile, by looking for a render node on the
 * system and by asking a created renderer which OpenGL implementation it runs on.
 */
#include "host/GraphicsCard.h"

#include <cstring>
#include <filesystem>

namespace {

constexpr unsigned GlRendererString = 0x1F01;

} // namespace

bool HasGraphicsCard() {
    std::error_code ec;
    // With ec passed, a missing directory gives an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

bool RendersOpenGlInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    // Six letters also match SDL's opengles drivers.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(GlRendererString) : nullptr;
    if (!name) return false;
    const char* text = reinterpret_cast<const char*>(name);
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software"})
        if (std::strstr(text, soft)) return true;
    return false;
}
