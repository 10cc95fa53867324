// Whether a picture should go through a renderer at all: without a graphics card SDL's OpenGL
// is a software rasteriser, slower for this picture than scaling on the processor.
#pragma once

#include <SDL.h>

// Without a render node there is no graphics card, and OpenGL would only be emulated.
bool HasGraphicsCard();
// The renderer is OpenGL drawn by a software rasteriser.
bool RendersOpenGlInSoftware(SDL_Renderer* renderer);
