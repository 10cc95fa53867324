// A level on bare pages: terrain drawn in code, creatures placed by hand, keys set directly.
#pragma once

#include <array>

#include "Fixture.h"
#include "game/GameState.h"
#include "game/LevelSetup.h"
#include "game/TerrainMap.h"
#include "DataFiles.h"
#include "input/Keyboard.h"
#include "platform/Events.h"
#include "platform/Heap.h"
#include "platform/KeyboardController.h"
#include "platform/Memory.h"
#include "platform/Runtime.h"
#include "video/Sprites.h"
#include "video/Video.h"

using enum CreatureKind;
using enum CreatureState;

// The screen as it was at moments of a wait, taken by scheduled events.
inline std::array<std::vector<uint8_t>, 2> Snapshots;
inline void TakeSnapshot(uint64_t i) {
    Snapshots[i].assign(MemoryAt(VgaWindowLinear), MemoryAt(VgaWindowLinear) + PageBytes);
}
inline uint8_t SnapshotAt(int x, int y, size_t i = 0) { return Snapshots[i][static_cast<size_t>(y * 320 + x)]; }

class GameTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        AllocPages(5);
        SetClipRect(1, 13, 318, 198);
        Game.LastLevel = 25;
        Game.SelectedCreature = 1;
        Game.TimeLeft = 1000;
        Runtime.randSeed = 20261222;          // no gesture drawn early on by chance
        Machine.stopAtNs = 600 * NsPerSecond; // a wait that never ends fails the test
    }
    // A fresh machine and a fresh level, for a loop over cases inside one test.
    void StartAfresh() { SetUp(); }
    // Fills columns x0..x1 of rows y0..y1 with a colour.
    static void Paint(PageHandle page, int x0, int y0, int x1, int y1, uint8_t colour) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) SetPixel(page, x, y, colour);
    }
    static void Ground(int x0, int y0, int x1, int y1, uint8_t colour) { Paint(TerrainPage(), x0, y0, x1, y1, colour); }
    // A creature with its bottom centre (facing right) at (px, py), as a start marker puts it.
    static Creature& Place(CreatureKind k, int px, int py) {
        Creature& c = Game.Creatures[KindNumber(k)];
        InitCreature(c, static_cast<int16_t>(px - 5), static_cast<int16_t>(py - 10), FacingRight);
        ++Game.CreaturesAtStart;
        ++Game.CreaturesLeft;
        return c;
    }
    static uint8_t Pixel(PageHandle page, int x, int y) { return PixelAt(page, x, y); }
    // A sprite frame in machine memory; rows of the picture, '.' transparent, a digit its colour.
    static SpriteFrame MakeFrame(const std::vector<std::string>& rows) {
        SpriteFrame f;
        f.width = static_cast<uint16_t>(rows[0].size());
        f.height = static_cast<uint16_t>(rows.size());
        f.blockSize = static_cast<uint16_t>(f.width * f.height);
        f.pixels = GetMem(f.blockSize);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                PokeByte(f.pixels.Linear() + static_cast<uint32_t>(r * f.width + c),
                         rows[r][c] == '.' ? 0 : static_cast<uint8_t>(rows[r][c] - '0' + 1));
        return f;
    }
    static SpriteFrame SolidFrame(int width, int height) {
        return MakeFrame(
            std::vector<std::string>(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '0')));
    }
    void WriteData(const std::string& name, const std::vector<uint8_t>& bytes) {
        WriteBytes(folder / "data" / name, bytes);
    }
    // A picture of one colour, or of colour 0 with a block of it at rows 0..9.
    void WritePicture(const std::string& name, uint8_t colour, bool block = false) {
        WriteData(name, PcxFile([=](int, int y) { return !block || y < 10 ? colour : uint8_t{0}; }));
    }
    // A key pressed and released after the given milliseconds from now.
    static void KeyLater(int ms, uint8_t make = 0x39) {
        KbcArrive(MachineTimeNs() + ms * NsPerMs, make);
        KbcArrive(MachineTimeNs() + (ms + 30) * NsPerMs, static_cast<uint8_t>(make | 0x80));
    }
    void OpenEvents() { ASSERT_TRUE(OpenEventsFile((folder / "events.jsonl").string())); }
    std::vector<std::string> EventLines() {
        CloseEventsFile();
        std::vector<std::string> lines;
        std::ifstream in(folder / "events.jsonl");
        for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find("\"event\"")));
        return lines;
    }
};
