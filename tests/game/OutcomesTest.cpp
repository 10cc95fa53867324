/*
 * Runs the endings of a level, the pause and the quit question against a simulated clock and reads
 * the screen while they show. The calls under test wait for keys, so each test queues its
 * snapshots and key strokes first and only then makes the call. Set-up gives each picture a shade
 * of its own, so the pixel at (5, 5) tells which one was up at that moment. The level tests also
 * read the first event line, which must report the level just ended.
 */
#include "game/Outcomes.h"

#include "GameFixture.h"
#include "platform/Runtime.h"

namespace {

class OutcomesTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        InstallKeyboard();
        Snapshots = {};
        WritePicture("BGround1.gfx", 5);
        WritePicture("endFrame.gfx", 1);
        WritePicture("Wat.gfx", 2, true);
        WritePicture("Jammer.gfx", 3, true);
        WritePicture("TimeOver.gfx", 7, true);
        WritePicture("Whoops.gfx", 8, true);
        WritePicture("Pause.gfx", 9, true);
        WritePicture("Quit.gfx", 10, true);
        Game.CurrentLevel = 4;
        // Shade 6 belongs to none of the pictures, so a 6 at (100, 100) shows that the picture on
        // top left that part of the screen alone.
        FillPage(6, VgaScreen);
    }
    void Finish(uint8_t saved, uint8_t left, uint8_t atStart) {
        Game.CreaturesSaved = saved;
        Game.CreaturesLeft = left;
        Game.CreaturesAtStart = atStart;
        // The snapshot at 100 ms comes before the stroke at 300 ms, so it catches the first thing
        // FinishLevel shows. The stroke at 900 ms is there for a second wait.
        Schedule(MachineTimeNs() + 100 * NsPerMs, TakeSnapshot, 0);
        KeyLater(300);
        KeyLater(900);
        FinishLevel();
    }
};

TEST_F(OutcomesTest, TimeOverShowsItsPictureThenTheEndScreenAndRepeatsTheLevel) {
    struct Case {
        uint8_t saved;
        uint8_t endScreen;
    };
    for (const Case c : {Case{0, 2}, Case{1, 3}, Case{2, 1}}) {
        OpenEvents();
        // TimeOver sets the level up again and changes these counts, so each case has to write
        // them anew.
        Game.CreaturesSaved = c.saved;
        Game.CreaturesAtStart = Game.CreaturesLeft = 2;
        Game.CurrentLevel = 4;
        Snapshots = {};
        Schedule(MachineTimeNs() + 100 * NsPerMs, TakeSnapshot, 0);
        // 700 ms lies between the two strokes, so slot 1 holds what follows the time-over picture.
        Schedule(MachineTimeNs() + 700 * NsPerMs, TakeSnapshot, 1);
        KeyLater(300);
        KeyLater(900);
        TimeOver();
        ASSERT_FALSE(Snapshots[1].empty());
        EXPECT_EQ(SnapshotAt(5, 5), 7);
        EXPECT_EQ(SnapshotAt(100, 100), 6);
        // All saved but out of time: no end screen, the same level again at once.
        EXPECT_EQ(SnapshotAt(5, 5, 1), c.saved == 2 ? 5 : c.endScreen) << int{c.saved};
        EXPECT_EQ(Game.CurrentLevel, 4);
        EXPECT_EQ(Game.CreaturesAtStart, 0); // rebuilt without a terrain map
        const auto lines = EventLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "\"event\":\"level-end\",\"level\":4,\"saved\":" + std::to_string(c.saved) +
                                ",\"atStart\":2,\"passed\":false,\"reason\":\"time\"}");
        // With all saved no end screen takes the stroke at 900 ms. Two seconds let everything
        // still queued run out before the next case begins.
        AdvanceBy(2 * NsPerSecond);
        FillPage(6, VgaScreen);
    }
}

TEST_F(OutcomesTest, FinishLevelShowsWhoopsOnlyWhenNoneIsLeft) {
    struct Case {
        uint8_t saved, left, atStart;
        bool giveUp;
        uint8_t shown; // at (5, 5) 100 ms in
        uint8_t levelAfter;
        const char* reason;
    };
    // The two fives in the {2, 2, 2} row are unrelated: one is the shade of BGround1.gfx, the
    // other the level after 4.
    for (const Case c :
         {Case{0, 0, 2, false, 8, 4, "lost"}, Case{0, 0, 2, true, 8, 4, "gave-up"}, Case{1, 1, 2, false, 3, 4, "done"},
          Case{2, 2, 2, false, 5, 5, "done"}, Case{0, 0, 0, false, 8, 5, "done"}}) {
        OpenEvents();
        Game.CurrentLevel = 4;
        Game.GaveUp = c.giveUp;
        Finish(c.saved, c.left, c.atStart);
        ASSERT_FALSE(Snapshots[0].empty());
        EXPECT_EQ(SnapshotAt(5, 5), c.shown) << c.reason << int{c.saved};
        EXPECT_EQ(Game.CurrentLevel, c.levelAfter);
        const auto lines = EventLines();
        ASSERT_FALSE(lines.empty());
        // Saving none of none counts as passed: in the last case 0 == 0, so the game goes on to
        // level 5 although Whoops is shown.
        const bool passed = c.saved == c.atStart;
        EXPECT_EQ(lines[0], "\"event\":\"level-end\",\"level\":4,\"saved\":" + std::to_string(c.saved) +
                                ",\"atStart\":" + std::to_string(c.atStart) +
                                ",\"passed\":" + (passed ? "true" : "false") + ",\"reason\":\"" + c.reason + "\"}");
        AdvanceBy(2 * NsPerSecond);
        FillPage(6, VgaScreen);
    }
}

TEST_F(OutcomesTest, PauseShowsItsPictureOverTheScreenUntilAKeyStroke) {
    Keyboard.KeyP = 1;
    Keyboard.AnyKeyDown = 1;
    // P starts out held, and letting go of it must not end the pause: the picture is still up at
    // 100 ms, and the clock has to pass the stroke queued for 300 ms.
    KbcArrive(MachineTimeNs() + 50 * NsPerMs, 0x99); // P released
    Schedule(MachineTimeNs() + 100 * NsPerMs, TakeSnapshot, 0);
    KeyLater(300);
    const GameStateData before = Game;
    PauseGame();
    EXPECT_EQ(SnapshotAt(5, 5), 9);
    EXPECT_EQ(SnapshotAt(100, 100), 6);
    EXPECT_GE(MachineTimeNs(), 330 * NsPerMs);
    EXPECT_TRUE(Game == before);
}

TEST_F(OutcomesTest, QuitQuestionTakesJOrNInEitherCaseAndDropsWaitingKeys) {
    struct Case {
        std::vector<uint8_t> typed; // scan codes, each pressed and released
        bool quit;
    };
    // x then j; n
    for (const Case& c : {Case{{0x2D, 0x24}, true}, Case{{0x31}, false}}) {
        // The x at 100 ms is no answer, so the question has to stay open until the j at 200 ms.
        int ms = 100;
        for (uint8_t scan : c.typed) {
            KeyLater(ms, scan);
            ms += 100;
        }
        Schedule(MachineTimeNs() + 50 * NsPerMs, TakeSnapshot, 0);
        EXPECT_EQ(AskQuit(), c.quit);
        EXPECT_EQ(SnapshotAt(5, 5), 10);
        EXPECT_EQ(Keyboard.KeyboardInstalled, 1);
    }
    RemoveKeyboard();
    KeyLater(0, 0x24); // j, typed before the question, is dropped; then Shift and n

    // This lets the j arrive before the question opens; if it counted, AskQuit would return true.
    // The Shift at 50 ms is still down when n comes at 100 ms, which makes the answer a capital.
    AdvanceBy(100 * NsPerMs);
    KbcArrive(MachineTimeNs() + 50 * NsPerMs, 0x2A);
    KeyLater(100, 0x31);
    EXPECT_FALSE(AskQuit());
}

} // namespace
