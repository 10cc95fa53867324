// The picture scaled on the processor, for a window without a graphics card: the same
// result as the renderer's two steps (whole factors, then linear to the exact size), done
// in one pass straight into the window's pixels.
#pragma once

#include <cstdint>
#include <vector>

struct AxisStep {
    uint16_t first = 0, second = 0; // source pixels
    uint16_t weight = 0;            // of the second, in 1/256
};

// For each of `outputLength` pixels, the source pixels it blends.
std::vector<AxisStep> ScaleAxis(int sourceLength, int outputLength);

// Most frames change a few rows of the picture: rows whose source did not change since the
// last frame are left as they are in the output, which keeps them.
struct SoftScaler {
    int width = 0, height = 0; // of the picture area
    std::vector<AxisStep> columns, rows;
    std::vector<uint32_t> widened;  // every source row at the output width
    std::vector<uint32_t> previous; // the source of the last frame scaled
    bool outputKept = false;        // the output still holds that frame

    void Resize(int areaWidth, int areaHeight);
    // The output no longer holds the last frame (a new or cleared surface).
    void Forget() { outputKept = false; }
    // 320 x 200 pixels (32 bits each) into the area, `pitch` bytes from row to row.
    void Scale(const uint32_t* source, uint8_t* out, int pitch);
};
