// The screens that interrupt or end a level: time over, all lost, pause, the quit question.
#pragma once

void TimeOver();
void FinishLevel();
void PauseGame();
bool AskQuit();
