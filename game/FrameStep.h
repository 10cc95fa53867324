// The frame step: selection, who obeys the keys, the portrait, the creatures, the counters.
#pragma once

#include <cstdint>

#include "video/Video.h"

void StepFrame();
void DrawCreatures(PageHandle page);
void DrawCounters(int16_t level, uint16_t seconds, PageHandle page);
