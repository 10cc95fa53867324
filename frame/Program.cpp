#include "frame/Frame.h"
#include "game/GameState.h"
#include "game/FrameStep.h"
#include "game/LevelSetup.h"
#include "game/Outcomes.h"
#include "input/Keyboard.h"
#include "music/Music.h"
#include "platform/Machine.h"
#include "platform/Runtime.h"
#include "platform/Snapshot.h"
#include "screens/Screens.h"
#include "sound/SamplePlayback.h"
#include "sound/SoundConfig.h"
#include "video/Sprites.h"
#include "video/Video.h"

namespace {

constexpr uint8_t ChoiceResume = 0;
constexpr uint8_t ChoiceLoaded = 2;
constexpr uint8_t ChoiceQuit = 7;

// The flag is taken by reference because it changes during the wait; a copy would keep its first
// value and the loop would not end.
void WaitWhile(const uint8_t& flag) {
    while (flag) WaitForInterrupt();
}

// A start level given to the program stands in for the first menu, as a loaded game.
uint8_t StartAtLevel() {
    // Stored as one less than the level asked for, so a start at level 3 puts 2 here before
    // MenuLoop calls ChangeLevel.
    Game.CurrentLevel = static_cast<uint8_t>(Frame.StartLevel - 1);
    Game.Difficulty = Frame.StartDifficulty;
    Game.GameStarting = 1;
    // Cleared so that the start level is used once; the next pass of MenuLoop shows the main menu.
    Frame.StartLevel = 0;
    return ChoiceLoaded;
}

void MenuLoop() {
    while (true) {
        Game.LeaveLevel = 0;
        Frame.MenuChoice = Frame.StartLevel ? StartAtLevel() : MainMenu();
        if (Frame.MenuChoice == ChoiceQuit) return;
        LoadLevelBackground(BackgroundPage());
        if (Frame.MenuChoice != ChoiceResume) ChangeLevel(true);
        while (!Game.LeaveLevel) {
            AtFrameBoundary();
            FrameLoop();
        }
    }
}

void CloseDown() {
    Shutdown();
    if (!SoundConfig.NoSoundCard) {
        StopMusic();
        SpeakerOff();
        SoundShutdown();
        for (int i = 1; i <= 9; ++i) FreeSample(Game.Samples[i]);
    }
    Halt(0);
}

} // namespace

// ReadSoundConfig must come before MainProgram, which decides by NoSoundCard whether to touch the
// speaker and music. The error report is installed just before the game proper begins.
void GameMain() {
    InitVideo();
    KeyboardStartup();
    SamplePlaybackStartup();
    ReadSoundConfig();
    ErrorReportStartup();
    MainProgram();
}

void MainProgram() {
    try {
        if (!SoundConfig.NoSoundCard) SpeakerOn();
        LoadGameFiles();
        ReadSettings();
        // A start level stands in for a loaded game; and the player may pass over the notice
        // and the intro on the way to the main menu.
        IntroAndLoading(Frame.StartLevel != 0 || Frame.SkipIntro);
        Frame.introDone = true;
        if (!SoundConfig.NoSoundCard) {
            InitMusic();
            if (Game.MusicOn) PlayMusicFile("Music1.mus", 0, 0);
        }
        MenuLoop();
    } catch (const QuitSignal&) {
        // A closed window ends the game as quitting does, without the question.
        EnableInterrupts();
        if (!Frame.introDone) {
            if (Frame.settingsRead) WriteSettings();
            Halt(0);
        }
    }
    EndingOnItsOwn(); // a window closed during the shut-down must not cut it short
    CloseDown();
}

// One pass is one frame.
void FrameLoop() {
    // The fresh copy of the picture wipes out the creatures drawn in the last frame. All drawing
    // happens on the work page, which reaches the screen in one copy after the retrace.
    CopyPage(PicturePage(), WorkPage());
    StepFrame();
    DrawCreatures(WorkPage());
    // The clock counts frames, 70 to a second: 7000 shows as 100. The frame that brings it to 0
    // does not end the level; the next one calls TimeOver, unless test mode is on.
    if (Game.TimeLeft > 0) --Game.TimeLeft;
    else if (!Game.TestMode) TimeOver();
    DrawCounters(Game.CurrentLevel, static_cast<uint16_t>(Game.TimeLeft / 70), WorkPage());
    WaitRetrace();
    if (Game.TestMode && Keyboard.FunctionKeys[1]) CopyPage(TerrainPage(), VgaScreen);
    else CopyPage(WorkPage(), VgaScreen);
    // F10 is also the give-up key, but only for a frame whose creatures' step sees it down:
    // one that comes in the retrace wait is let go of here first. The frame's own work takes
    // no machine time, so after both Shifts it always comes in the wait and the level stays.
    if (Keyboard.KeyLeftShift && Keyboard.KeyRightShift && Keyboard.FunctionKeys[10]) {
        Game.TestMode = Game.TestMode == 0 ? 1 : 0;
        // Waits for the key's release, or test mode would flip again on every frame while it is
        // held.
        WaitWhile(Keyboard.FunctionKeys[10]);
    }
    // The level ends once every creature still left has been saved, say 4 of 4, or when none are
    // left.
    if (Game.CreaturesSaved == Game.CreaturesLeft || Game.CreaturesLeft == 0) FinishLevel();
    if (Keyboard.KeyP) PauseGame();
    if (Keyboard.KeyEsc) {
        Game.LeaveLevel = 1;
        WaitWhile(Keyboard.KeyEsc);
    }
}

void Shutdown() {
    FadeOut();
    StopMusic();
    EnterTextMode();
    for (int k = KindNumber(CreatureKind::Leader); k <= KindNumber(CreatureKind::SwitchWorker); ++k)
        FreeSpriteSet(Game.CreatureSpriteSets[k], CreatureFrameCounts[k]);
    FreeSpriteSet(Game.ObjectSprites, ObjectFrameCount);
    FreeSpriteSet(Game.FontSprites, FontFrameCount);
    FreeSpriteSet(Game.MenuSprites, MenuFrameCount);
    FreeSpriteSet(Game.ArrowSprites, ArrowFrameCount);
    FreePages();
    WriteSettings();
}
