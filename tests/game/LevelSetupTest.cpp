/*
 * Builds whole levels through ChangeLevel from small picture files that SetUp and WriteTerrain put
 * on disk. The path goes from the outcome of the last level, through an end screen that waits for
 * a key, to the new level number, pages, creatures and clock. GameStarting skips the end screen,
 * so tests about the level itself set it first. Waits run on machine time: key strokes and
 * snapshots have to be scheduled before the call, which does not return until its wait is over.
 */
#include "game/LevelSetup.h"

#include "GameFixture.h"
#include "game/CreatureUpdate.h"
#include "platform/Vga.h"

namespace {

class LevelSetupTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        InstallKeyboard();
        Snapshots[0].clear();
        for (int f = 2; f <= 4; ++f)
            Game.ArrowSprites[f] = MakeFrame({std::string(3, static_cast<char>('A' + f))}); // colour 18 + f
        WritePicture("BGround1.gfx", 5);
        WritePicture("BGround2.gfx", 6);
        WritePicture("endFrame.gfx", 1);
        // Below row 9 these three are colour 0 and let endFrame show through, so pixel (5, 5)
        // tells which screen is up while (100, 100) stays 1.
        WritePicture("Wat.gfx", 2, true);
        WritePicture("Jammer.gfx", 3, true);
        WritePicture("SpelUit.gfx", 4, true);
    }
    // A terrain map with an allowance and markers at the given positions.
    void WriteTerrain(int level, uint8_t seconds, std::vector<std::array<int, 3>> markers) {
        WriteData(LevelFileName("Blevel", level), PcxFile([=](int x, int y) {
                      if (x == 0 && y == 0) return seconds;
                      for (const auto& m : markers)
                          if (m[0] == x && m[1] == y) return static_cast<uint8_t>(m[2]);
                      return y == 180 ? Terrain::Rock : Terrain::Air;
                  }));
    }
};

TEST_F(LevelSetupTest, ClockByDifficultyIsHeldAtTheSixteenBitLimit) {
    struct Case {
        uint8_t seconds, difficulty;
        uint16_t frames;
    };
    // Each second of allowance gives 280 frames at difficulty 0 and 140 at difficulty 1;
    // difficulty 2 gives 70 plus a fixed 700. 234 x 280 = 65520 still fits in 16 bits, while 235 x
    // 280 = 65800 does not and is held at 65535.
    for (const Case c :
         {Case{10, 0, 2800}, Case{10, 1, 1400}, Case{10, 2, 1400}, Case{10, 3, 700}, Case{0, 2, 700},
          Case{234, 0, 65520}, Case{235, 0, 65535}, Case{255, 0, 65535}, Case{255, 1, 35700}, Case{255, 2, 18550}})
        EXPECT_EQ(LevelClock(c.seconds, c.difficulty), c.frames) << int{c.seconds} << " " << int{c.difficulty};
}

TEST_F(LevelSetupTest, LevelFileNamesHaveTwoDigits) {
    EXPECT_EQ(LevelFileName("Level", 7), "Level07.gfx");
    EXPECT_EQ(LevelFileName("Blevel", 25), "Blevel25.gfx");
}

TEST_F(LevelSetupTest, ChangeLevelBuildsTheNextLevelFromItsPictures) {
    OpenEvents();
    WriteData("Level03.gfx", PcxFile([](int x, int) { return x < 100 ? uint8_t{9} : uint8_t{0}; }));
    // Colours 15 and 17 place the Leader and the Builder. The second 15 adds no creature to the
    // count, so two are in play, and 21 is taken as ground.
    WriteTerrain(3, 10, {{50, 100, 15}, {60, 120, 15}, {200, 150, 17}, {300, 50, 21}});
    Game.CurrentLevel = 2;
    Game.Difficulty = 1;
    Game.GameStarting = 1;
    // Stands for a creature still in play from the level before. With no marker on this level, the
    // Digger has to end with life 0.
    Game.Creatures[4].life = 20;
    ChangeLevel(true);
    EXPECT_EQ(Game.CurrentLevel, 3);
    EXPECT_EQ(Game.TimeLeft, 1400);
    const Creature& leader = Game.Creatures[KindNumber(Leader)];
    EXPECT_EQ(leader.x, 55); // the later marker of a colour places the creature
    EXPECT_EQ(leader.y, 110);
    EXPECT_EQ(leader.life, 20);
    EXPECT_EQ(leader.actionRepeats, 25);
    EXPECT_EQ(Game.Creatures[KindNumber(Builder)].x, 195);
    EXPECT_EQ(Game.Creatures[KindNumber(Builder)].actionRepeats, 10);
    EXPECT_EQ(Game.Creatures[KindNumber(Tunneller)].life, 0);
    EXPECT_EQ(Game.Creatures[KindNumber(Tunneller)].frameTicks[20], 8);
    EXPECT_EQ(Game.Creatures[KindNumber(Digger)].life, 0);
    EXPECT_EQ(Game.CreaturesAtStart, 2);
    EXPECT_EQ(Game.CreaturesLeft, 2);
    EXPECT_EQ(Game.GameStarting, 0);
    for (auto [x, y] : {std::pair{50, 100}, std::pair{60, 120}, std::pair{200, 150}})
        EXPECT_EQ(Pixel(TerrainPage(), x, y), Terrain::Air);
    EXPECT_EQ(Pixel(TerrainPage(), 300, 50), 21); // no marker: plain ground
    EXPECT_EQ(Pixel(PicturePage(), 50, 50), 9);
    EXPECT_EQ(Pixel(PicturePage(), 150, 50), 5); // the background shows through
    EXPECT_EQ(Pixel(PicturePage(), 1, 4), 21);   // the badge of difficulty 1
    EXPECT_EQ(Pixel(WorkPage(), 150, 50), 5);
    EXPECT_EQ(Pixel(VgaScreen, 1, 4), 21);
    EXPECT_EQ(EventLines(),
              std::vector<std::string>{
                  "\"event\":\"level-start\",\"level\":3,\"difficulty\":1,\"time\":1400,\"creatures\":2}"});
}

TEST_F(LevelSetupTest, AllowancePixelIsAlsoReadAsAMarker) {
    // 16 is both the seconds read at (0, 0) and the Tunneller's marker colour, so the creature is
    // placed from that pixel: x = 0 - 5 and y = 0 - 10.
    WriteTerrain(1, 16, {});
    Game.Difficulty = 2;
    Game.GameStarting = 1;
    ChangeLevel(true);
    EXPECT_EQ(Game.TimeLeft, 16 * 70 + 700);
    EXPECT_EQ(Game.Creatures[KindNumber(Tunneller)].x, -5);
    EXPECT_EQ(Game.Creatures[KindNumber(Tunneller)].y, -10);
    EXPECT_EQ(Game.CreaturesAtStart, 1);
    EXPECT_EQ(Pixel(TerrainPage(), 0, 0), 0);
    EXPECT_EQ(Pixel(PicturePage(), 1, 4), 22);
    UpdateCreature(Tunneller, false);
    EXPECT_EQ(Game.Creatures[KindNumber(Tunneller)].life, 0); // lost at once, above the playing area
    EXPECT_EQ(Game.CreaturesLeft, 0);
}

TEST_F(LevelSetupTest, LevelNumberWrapsBothWaysAndStaysWithoutAdvance) {
    struct Case {
        uint8_t from;
        bool advance, alt, testMode;
        uint8_t to;
    };
    // Alt turns the direction round in test mode but not in normal play. The wrap from 25 to 1
    // also uses test mode, since otherwise a finished level 25 leads to the closing screen.
    for (const Case c :
         {Case{24, true, false, false, 25}, Case{25, true, false, true, 1}, Case{1, true, true, true, 25},
          Case{9, true, true, false, 10}, Case{9, false, false, false, 9}}) {
        Game.CurrentLevel = c.from;
        Game.GameStarting = 1;
        Game.TestMode = c.testMode;
        Keyboard.KeyAlt = c.alt;
        ChangeLevel(c.advance);
        EXPECT_EQ(Game.CurrentLevel, c.to) << int{c.from};
    }
}

TEST_F(LevelSetupTest, EndScreensFollowTheOutcome) {
    struct Case {
        uint8_t level, saved, atStart, testMode, starting;
        bool advance;
        uint8_t shown; // the colour at (5, 5) while the screen waits; 0: the level at once
        uint8_t levelAfter;
    };
    // None saved shows colour 2, some but not all shows 3, and all saved on the last level shows
    // 4. All saved on an earlier level, test mode or a starting game lead straight to a level.
    for (const Case c :
         {Case{5, 0, 2, 0, 0, false, 2, 5}, Case{5, 1, 2, 0, 0, false, 3, 5}, Case{5, 2, 2, 0, 0, true, 0, 6},
          Case{25, 2, 2, 0, 0, true, 4, 0}, Case{5, 0, 2, 1, 0, false, 0, 5}, Case{5, 0, 2, 0, 1, false, 0, 5}}) {
        Snapshots[0].clear();
        Game.CurrentLevel = c.level;
        Game.CreaturesSaved = c.saved;
        Game.CreaturesAtStart = c.atStart;
        Game.CreaturesLeft = c.atStart;
        Game.TestMode = c.testMode;
        Game.GameStarting = c.starting;
        Game.LeaveLevel = 0;
        // When a screen waits, the snapshot catches it at 100 ms, well before the key at 1200 ms
        // ends the wait.
        Schedule(MachineTimeNs() + 100 * NsPerMs, TakeSnapshot, 0);
        KeyLater(1200); // after the fade of the closing screen
        ChangeLevel(c.advance);
        ASSERT_FALSE(Snapshots[0].empty());
        const uint8_t levelColour = c.level < 7 || c.levelAfter < 7 ? 5 : 6;
        EXPECT_EQ(SnapshotAt(5, 5), c.shown ? c.shown : levelColour) << int{c.level} << " " << int{c.saved};
        if (c.shown) { EXPECT_EQ(SnapshotAt(100, 100), 1); }
        EXPECT_EQ(Game.CurrentLevel, c.levelAfter);
        EXPECT_EQ(Game.LeaveLevel, c.levelAfter == 0 ? 1 : 0);
        if (c.levelAfter == 0) {
            EXPECT_EQ(Game.GameStarting, 1);
            EXPECT_EQ(Pixel(PicturePage(), 5, 5), 0);
        }
        // Where no screen waited, the key may still be on its way. Time runs on past it so that it
        // cannot end the wait of the next case.
        AdvanceBy(1500 * NsPerMs);
    }
}

} // namespace
