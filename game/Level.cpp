// Minimal until game play lands: a level holds no creatures and ends at once as passed.
#include "game/Level.h"

#include "game/GameState.h"

void ChangeLevel(bool) {
    Game.CreaturesAtStart = Game.CreaturesLeft = Game.CreaturesSaved = 0;
    Game.GameStarting = 0;
    Game.LeaveLevel = 1;
}
void LoadLevelBackground(PageHandle) {}
void ChooseLevelMusic(bool) {}
void StepFrame() {}
void DrawCreatures(PageHandle) {}
void DrawCounters(int16_t, uint16_t, PageHandle) {}
void TimeOver() { ChangeLevel(false); }
void FinishLevel() { ChangeLevel(Game.CreaturesSaved == Game.CreaturesAtStart); }
void PauseGame() {}
bool AskQuit() { return true; }
