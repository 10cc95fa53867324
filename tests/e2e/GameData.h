// Small data folders for end-to-end runs, written in the game's own formats, and the
// replays and screen captures that drive and check them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/Replay.h"

// Palette entry i of every test picture and of Pibbets.pal, in DAC units: all distinct.
std::array<uint8_t, 3> TestColour(uint8_t index);

// A 320 x 200 picture: colour `surround` everywhere but a box of colour `box`.
struct TestPicture {
    std::string name;
    uint8_t surround = 0;
    uint8_t box = 0;
    int left = 100, top = 20, right = 220, bottom = 40;
};
// Or, given 320 x 200 pixels, those.
std::vector<uint8_t> PcxBytes(const TestPicture& picture, const std::vector<uint8_t>& pixels = {});

// A sample file: one block of `bytes` 8-bit samples at the time constant.
std::vector<uint8_t> GldBytes(uint32_t bytes, uint8_t timeConstant);

// Colours the menu data uses, so that a capture tells the screens apart.
namespace TestColours {
constexpr uint8_t Notice = 10, Rozu = 11, BackMenu = 12, MainMenu = 13, Difficulty = 14, HelpMenu = 15, Story = 16,
                  TheGame = 17, TheGame1 = 18, TheGame2 = 19, Controls = 20, Saved = 21, Quit = 22, Background = 23,
                  Scenery = 24, Cursor = 40, MarkOn = 41, MarkOff = 42;
}

// Palette, the ten sprite sets and every picture of the intro and the menus.
void WriteMenuData(const std::filesystem::path& dir);
// A level (1..6): a rock floor with the Leader standing on it and a clock of `seconds`.
void WriteLevel(const std::filesystem::path& dir, int level, uint8_t seconds);

struct KeyStroke {
    double atSeconds;
    uint8_t scan; // set 1; released 60 ms later
};
namespace Scan {
constexpr uint8_t Esc = 0x01, Enter = 0x1C, Up = 0x48, Down = 0x50, J = 0x24, N = 0x31, X = 0x2D;
}
// A replay file of the key strokes, ending a second after the last.
struct ReplayStart {
    std::vector<std::string> params{"PurpleKettle"}; // test mode: no intro to wait through
    std::vector<ReplayFile> files;
    bool soundCard = true;
};
void WriteReplay(const std::filesystem::path& path, const std::filesystem::path& data,
                 const std::vector<KeyStroke>& keys, const ReplayStart& start);

// The colour index whose test colour a captured pixel shows, or -1.
int CapturedIndex(const std::vector<uint8_t>& rgb, int x, int y);
struct Capture {
    int64_t timeUs = 0;
    std::vector<uint8_t> rgb;
};
// Every capture of a folder, in time order.
std::vector<Capture> ReadCaptures(const std::filesystem::path& dir);

// The data of the golden replays: the menu data and two levels; on the first an exit lies a
// little to the Leader's right.
void WriteGoldenData(const std::filesystem::path& dir);
