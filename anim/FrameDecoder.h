// One frame of an FLI file: its chunks decoded straight into the screen memory and the DAC.
#pragma once

#include <cstdint>

#include "platform/Memory.h"

constexpr uint16_t ChunkColours = 11;   // colour table, 64 levels
constexpr uint16_t ChunkLineDelta = 12; // changed lines against the previous frame
constexpr uint16_t ChunkBlack = 13;
constexpr uint16_t ChunkByteRun = 15; // the whole screen in byte runs
constexpr uint16_t ChunkCopy = 16;    // the whole screen uncompressed

// Decodes `chunks` chunks from the frame's `size` bytes of data at `data`, with interrupts
// disabled for the whole frame. A chunk that would run past the data ends the frame there.
void DecodeFrame(FarPtr data, uint16_t size, uint16_t chunks);
