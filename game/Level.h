// Level set-up, the frame step and the level outcomes.
#pragma once

#include <cstdint>

#include "video/Video.h"

void ChangeLevel(bool advance);
void LoadLevelBackground(PageHandle page);
void ChooseLevelMusic(bool force);

void StepFrame();
void DrawCreatures(PageHandle page);
void DrawCounters(int16_t level, uint16_t seconds, PageHandle page);

void TimeOver();
void FinishLevel();
void PauseGame();
bool AskQuit();
