// The least a browser port pays: each animation frame a 320 x 200 indexed screen, changed,
// through a palette to RGBA and onto a 4:3 canvas, with silence playing. Built with the same
// emcc as the page by bench/web-figures.py, for its processor use beside the page's.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <stdint.h>

static uint8_t screen[320 * 200];
static uint8_t palette[256 * 3];
static uint8_t rgba[320 * 200 * 4];
static int frame;

EM_JS(void, Show, (const uint8_t* pixels), {
    const canvas = document.getElementById("screen");
    if (!Module.image) {
        Module.source = document.createElement("canvas");
        Module.source.width = 320;
        Module.source.height = 200;
        Module.image = Module.source.getContext("2d").createImageData(320, 200);
        const audio = new AudioContext({sampleRate: 48000});
        const silence = audio.createBufferSource();
        silence.buffer = audio.createBuffer(1, 48000, 48000);
        silence.loop = true;
        silence.connect(audio.destination);
        silence.start();
    }
    Module.image.data.set(HEAPU8.subarray(pixels, pixels + 320 * 200 * 4));
    Module.source.getContext("2d").putImageData(Module.image, 0, 0);
    const ctx = canvas.getContext("2d");
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(Module.source, 0, 0, canvas.width, canvas.height);
    Module.frames = (Module.frames || 0) + 1;
});

static EM_BOOL Paint(double time, void* data) {
    (void)time;
    (void)data;
    ++frame;
    for (int i = 0; i < 320 * 200; ++i) screen[i] = (uint8_t)(i % 320 + i / 320 + frame);
    for (int i = 0; i < 320 * 200; ++i) {
        const uint8_t* c = palette + screen[i] * 3;
        for (int k = 0; k < 3; ++k) rgba[i * 4 + k] = (uint8_t)(c[k] << 2 | c[k] >> 4);
        rgba[i * 4 + 3] = 0xFF;
    }
    Show(rgba);
    return EM_TRUE;
}

int main(void) {
    for (int i = 0; i < 256; ++i) palette[i * 3] = (uint8_t)(i >> 2), palette[i * 3 + 1] = (uint8_t)(63 - (i >> 2)), palette[i * 3 + 2] = 32;
    emscripten_request_animation_frame_loop(Paint, 0);
    return 0;
}
