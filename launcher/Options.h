// The command line: options start with "--"; everything else is the game's own parameters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "launcher/KeyMap.h"
#include "launcher/Replay.h"
#include "platform/CardOutput.h"

struct Options {
    std::string dataDir;
    std::string saveDir;
    bool saveDirGiven = false; // on the command line, not only in the settings file
    bool headless = false;
    std::optional<double> runForSeconds;
    std::string recordFile;
    std::string replayFile;
    std::string eventsFile;
    std::string captureFramesDir;
    int captureEvery = 0;
    std::vector<double> captureAt;
    std::string captureAudioFile;
    std::optional<ReplaySoundCard> soundCard;
    std::string captureOplFile;
    AudioFilter audioFilter = AudioFilter::Card;
    std::optional<int64_t> timeOfDayMs;
    std::optional<uint32_t> heapKb;
    std::optional<int> scale; // whole factor of 320 x 240 (or 320 x 200 without aspect)
    bool fullscreen = false;
    bool aspect = true; // show 320 x 200 in the display's 4:3 shape
    bool vsync = true;
    bool keepRunning = false;      // machine time goes on while the window lacks focus
    bool rawScreenshots = false;   // F12 writes the 320 x 200 screen, not the 4:3 shape shown
    std::optional<int> level;      // start straight at this level
    std::optional<int> difficulty; // with this difficulty
    bool checkData = false;
    std::string checkDataDir; // empty: the data folder in use
    bool verify = false;      // the parameters are replays to check
    bool help = false;
    bool version = false;
    std::vector<std::string> params;
    bool paramsGiven = false;

    std::string language;                                           // of the pictures: "nl" (the default) or "en"
    bool skipIntro = false;                                         // no notice, logo or animation
    int masterVolume = 100, musicVolume = 100, effectsVolume = 100; // 0..100, of the live sound only
    std::vector<KeyBinding> keyBindings;                            // settings file only
    std::vector<ButtonBinding> buttonBindings;                      // settings file only
};

struct ParseResult {
    Options options;
    std::string error; // empty when the command line is good
};

// The command line over `start` (what the settings file gave): the command line wins.
ParseResult ParseCommandLine(const std::vector<std::string>& args, Options start = {});
// One `option value` line of the settings file; an error text when the option is not one
// the settings file takes or its value is bad.
std::string ApplySettingsOption(Options& options, const std::string& name, const std::string& value);
std::string UsageText();
// --version: name and version, copyright and licence, then the data folder in use.
std::string VersionText(const std::string& dataDir);

// A decimal number of seconds, not negative.
std::optional<double> ParseSeconds(const std::string& text);
