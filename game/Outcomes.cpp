/*
 * These functions interrupt play with a picture and a wait for a key. TimeOver and FinishLevel log
 * the result and hand over to ChangeLevel, while PauseGame and AskQuit return to their caller and
 * leave their picture on the screen.
 */
#include "game/Outcomes.h"

#include "game/Creatures.h"
#include "game/GameState.h"
#include "game/LevelSetup.h"
#include "input/Keyboard.h"
#include "platform/Events.h"
#include "platform/Machine.h"
#include "platform/Runtime.h"
#include "video/Pictures.h"

namespace {

// Must be called before ChangeLevel, which replaces the level number and counters read here.
void LogLevelEnd(const char* reason, bool passed) {
    LogEvent("level-end", {{"level", int{Game.CurrentLevel}},
                           {"saved", int{Game.CreaturesSaved}},
                           {"atStart", int{Game.CreaturesAtStart}},
                           {"passed", passed},
                           {"reason", reason}});
}

void OverlayOnScreen(const char* picture, PageHandle page) {
    Palette pal{};
    OverlayPicture(0, 0, picture, pal, page);
}

// The picture is composed on the scratch page, so the screen changes in a single copy.
void ShowOverScreen(const char* picture) {
    CopyPage(VgaScreen, ScratchPage());
    OverlayOnScreen(picture, ScratchPage());
    CopyPage(ScratchPage(), VgaScreen);
}

char ReadAnswer() {
    while (true) {
        const char c = UpCase(ReadKey());
        PlayGameSample(SampleNo::Tick);
        if (c == 'J' || c == 'N') return c;
    }
}

} // namespace

void TimeOver() {
    LogLevelEnd("time", false);
    Game.CreaturesLeft = 0;
    OverlayOnScreen("TimeOver.gfx", VgaScreen);
    WaitKeyStroke();
    ChangeLevel(false);
}

void FinishLevel() {
    const bool passed = Game.CreaturesSaved == Game.CreaturesAtStart;
    const bool noneLeft = Game.CreaturesLeft == 0;
    // The order decides: a pass outranks giving up, which outranks having none left.
    LogLevelEnd(passed ? "done" : Game.GaveUp ? "gave-up" : noneLeft ? "lost" : "done", passed);
    // Keys still held from play must be released before a new press counts, or the picture would
    // vanish at once.
    if (noneLeft) {
        OverlayOnScreen("Whoops.gfx", VgaScreen);
        while (Keyboard.AnyKeyDown) WaitForInterrupt();
        while (!Keyboard.AnyKeyDown) WaitForInterrupt();
    }
    ChangeLevel(passed);
}

void PauseGame() {
    ShowOverScreen("Pause.gfx");
    WaitKeyStroke();
}

bool AskQuit() {
    ShowOverScreen("Quit.gfx");
    PlayGameSample(SampleNo::Boom);
    // ReadKey needs the game's own keyboard handler out of the way. Waiting keystrokes are
    // dropped, so that an earlier key cannot answer the question.
    RemoveKeyboard();
    while (KeyPressed()) ReadKey();
    const char answer = ReadAnswer();
    InstallKeyboard();
    return answer == 'J';
}
