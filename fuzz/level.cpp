// Game play: a level built from any terrain map and level picture, played with any keys
// for a few machine seconds by the game's own start-up, level set-up and frame loop. The
// shut-down is left out: its fade alone cost more than the level, and the replay target
// plays it.
#include <fstream>

#include "FuzzRig.h"
#include "frame/Frame.h"
#include "game/DataFiles.h"
#include "game/GameState.h"
#include "game/LevelSetup.h"
#include "input/Keyboard.h"
#include "music/Music.h"
#include "platform/KeyboardController.h"
#include "screens/Screens.h"
#include "sound/SamplePlayback.h"
#include "sound/SoundConfig.h"
#include "video/Video.h"

namespace fs = std::filesystem;

namespace {

// Machine time, not real time: it becomes the plan's stop time, which ends a level that no key
// brings to an end.
constexpr int64_t PlayNs = 4 * NsPerSecond;

// Everything but the level's own two pictures, written once.
const fs::path& LevelData() {
    static const fs::path dir = [] {
        const fs::path d = RigFolder() / "level-data";
        fs::create_directories(d);
        WriteRigFile(d / "Pibbets.pal", Bytes(768, 40));
        WriteRigFile(d / "sound.cfg", {'2', ' ', '5', ' ', '1', '\r', '\n'});
        const char* sets[] = {"GPibbet.Spr", "PPibbet.Spr", "BPibbet.Spr", "DPibbet.Spr", "LPibbet.Spr", "NPibbet.Spr"};
        const size_t counts[] = {20, 24, 24, 24, 28, 24};
        for (int k = 0; k < 6; ++k)
            WriteRigFile(d / sets[k],
                         SprFile(std::vector<SprFrame>(counts[k], {11, 11, static_cast<uint8_t>(100 + k)})));
        WriteRigFile(d / "Objects.Spr", SprFile(std::vector<SprFrame>(6, {11, 11, 1})));
        WriteRigFile(d / "Font.Spr", SprFile(std::vector<SprFrame>(10, {3, 5, 90})));
        WriteRigFile(d / "arrows.spr", SprFile(std::vector<SprFrame>(5, {5, 4, 91})));
        WriteRigFile(d / "Menu.spr", SprFile(std::vector<SprFrame>(3, {8, 8, 92})));
        for (const char* name : {"BGround1.gfx", "BGround2.gfx", "BGround3.gfx"})
            WriteRigFile(d / name, PcxFile([](int, int y) { return static_cast<uint8_t>(y / 10 + 50); }));
        return d;
    }();
    return dir;
}

// The program's start-up and its way into a level from a start level.
void PlayLevel() {
    InitVideo();
    KeyboardStartup();
    SamplePlaybackStartup();
    ReadSoundConfig();
    ErrorReportStartup();
    try {
        if (!SoundConfig.NoSoundCard) SpeakerOn();
        IntroAndLoading(true); // a start level: the loading alone
        if (!SoundConfig.NoSoundCard) InitMusic();
        Game.CurrentLevel = static_cast<uint8_t>(Frame.StartLevel - 1);
        Game.Difficulty = Frame.StartDifficulty;
        Game.GameStarting = 1;
        Frame.StartLevel = 0;
        LoadLevelBackground(BackgroundPage());
        ChangeLevel(true);
        while (!Game.LeaveLevel) FrameLoop();
    } catch (const QuitSignal&) { EnableInterrupts(); }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<Bytes> parts = SplitParts(data, size, 4);
    Bytes start = parts[0];
    start.resize(2);
    const int level = start[0] % 25 + 1;
    FreshMachine(); // empties the rig's own folders, not the level data kept for every input
    MachineSettings settings = RigSettings();
    settings.dataDir = LevelData();
    ResetMachine(settings);
    Require(fs::exists(settings.dataDir / "Pibbets.pal"), "every input plays on the whole level data");
    WriteRigFile(settings.saveDir / LevelFileName("Blevel", level), parts[2]);
    WriteRigFile(settings.saveDir / LevelFileName("Level", level), parts[3]);
    Frame.StartLevel = static_cast<uint8_t>(level);
    Frame.StartDifficulty = static_cast<uint8_t>(start[1] % 3);
    Machine.stopAtNs = PlayNs;
    int64_t atUs = 0;
    for (size_t i = 0; i + 1 < parts[1].size(); i += 2) {
        atUs += parts[1][i] * 4000;
        KbcArrive(atUs * NsPerUs, parts[1][i + 1]);
    }
    RunGuarded(PlayLevel);
    return 0;
}
