/*
 * Follows the program from loading through the notice, the rozu picture and the animation to the
 * menu. Screens are recognised by the colour index of a single pixel, and their length is measured
 * by counting captures in a row. The runs either start in test mode, which goes past the intro, or
 * pass empty parameters to see it. Whether there is a sound card matters, because it decides how
 * long the rozu picture stays.
 */
#include <map>

#include "e2e/ScreensRun.h"
#include "fli/FliWriter.h"

namespace {

using namespace TestColours;
using IntroTest = ScreensRun;

TEST_F(IntroTest, LoadingLineHasOneDotPerFile) {
    const MenuRun run = Run({});
    const std::string line = "Bezig met laden: ...........";
    const size_t at = run.program.out.find(line);
    ASSERT_NE(at, std::string::npos) << run.program.out << run.program.err;
    // Without this a longer row of dots would match too. Reading at the very end of the string is
    // allowed and gives a null character.
    EXPECT_NE(run.program.out[at + line.size()], '.');
}

TEST_F(IntroTest, AccessCodeSkipsTheIntroOnlyWhenSpelledExactly) {
    struct Case {
        std::vector<std::string> params;
        bool testMode;
    };
    // Parameters count as if joined: "Pur", "ple", "Kettle" is accepted. A different case, an
    // extra letter at the end or a word in front is not.
    for (const Case& c : {Case{{"PurpleKettle"}, true}, Case{{"Purple", "Kettle"}, true},
                          Case{{"Pur", "ple", "Kettle"}, true}, Case{{"purpleKettle"}, false},
                          Case{{"PurpleKettleX"}, false}, Case{{"x", "PurpleKettle"}, false}, Case{{}, false}}) {
        // At 4.5 s a run with the intro shows the rozu picture, while test mode has already
        // reached the menu.
        const MenuRun run = Run({}, {c.params, {}, false}, {4.5});
        ASSERT_EQ(run.captures.size(), 1u);
        EXPECT_EQ(CapturedIndex(run.captures[0].rgb, 5, 5), c.testMode ? BackMenu : Rozu)
            << ::testing::PrintToString(c.params);
    }
}

TEST_F(IntroTest, NoticeStaysTwoAndAHalfSecondsAndSilentRozuTwo) {
    const MenuRun run =
        Run({}, {{}, {}, false}, {},
            {"--capture-frames", (folder / "frames").string(), "--capture-every", "1", "--run-for", "5.6"});
    std::map<int, int> longest;
    int current = -1, length = 0;
    for (const Capture& c : run.captures) {
        const int index = CapturedIndex(c.rgb, 5, 5);
        // Counts captures in a row with the same index, so 10, 10, 11 gives a longest of 2 for 10
        // and 1 for 11. Pixels that match no colour are counted under -1.
        length = index == current ? length + 1 : 1;
        current = index;
        longest[index] = std::max(longest[index], length);
    }
    // 2.5 s at 70 a second is 175 and 2 s is 140; every retrace is captured here. One capture is
    // allowed for where the edges fall.
    EXPECT_NEAR(longest[Notice], 175, 1); // 70 retraces a second
    EXPECT_NEAR(longest[Rozu], 140, 1);
}

TEST_F(IntroTest, WithACardTheRozuPictureLastsAsLongAsItsSampleWhateverTheSoundSwitch) {
    for (const char* name : {"Rozu.gld", "Intro.gld"}) WriteBytes(folder / "data" / name, GldBytes(10000, 156)); // 1 s
    const MenuRun run =
        RunKeys({}, {{}, {{"Settings.Set", std::vector<uint8_t>{0, 0}}}, true}, {},
                {"--capture-frames", (folder / "frames").string(), "--capture-every", "2", "--run-for", "6"});
    int longest = 0, length = 0;
    for (const Capture& c : run.captures) {
        // Drops to 0 on any other screen, so only an unbroken showing counts.
        length = CapturedIndex(c.rgb, 5, 5) == Rozu ? length + 1 : 0;
        longest = std::max(longest, length);
    }
    // One second of sample is 70 retraces and half as many captures. The silent length of two
    // seconds would give 70 instead.
    EXPECT_NEAR(longest, 35, 1); // a capture every other retrace
    const auto samples = EventsOf(run.events, "sample");
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_NE(samples[0].find("Rozu.gld"), std::string::npos);
    EXPECT_NE(samples[1].find("Intro.gld"), std::string::npos);
}

TEST_F(IntroTest, KeysDuringThePicturesDoNotEndTheAnimation) {
    std::vector<FliFrame> frames(2);
    for (size_t i = 0; i < frames.size(); ++i) {
        // Frames of one plain colour each, 60 and 61, which none of the menu pictures use, so any
        // pixel tells whether the animation is on.
        std::fill(frames[i].pixels.begin(), frames[i].pixels.end(), static_cast<uint8_t>(60 + i));
        for (int c = 0; c < 256; ++c) {
            const auto rgb = TestColour(static_cast<uint8_t>(c));
            // The frames carry the palette of the pictures, as CapturedIndex knows no other
            // colours.
            std::copy(rgb.begin(), rgb.end(), frames[i].palette.begin() + 3 * c);
        }
    }
    WriteBytes(folder / "data" / "achtbaan.gfx", EncodeFli(frames, 5));
    // One key during the notice, one during the rozu picture, one to end the animation.
    const MenuRun run =
        RunKeys({{1.0, Scan::X}, {4.0, Scan::X}, {9.0, Scan::X}}, {{}, {}, false}, {7.0, 8.0, 11.0}, {});
    ASSERT_EQ(run.captures.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        const int shown = CapturedIndex(run.captures[static_cast<size_t>(i)].rgb, 150, 100);
        // The animation is moving, so either frame may be on screen. Had an earlier key ended it,
        // the menu would show here.
        EXPECT_TRUE(shown == 60 || shown == 61) << "at capture " << i << ": " << shown;
    }
    EXPECT_EQ(CapturedIndex(run.captures[2].rgb, 150, 30), MainMenu);
}

TEST_F(IntroTest, StartLevelSkipsTheNoticeTheIntroAndTheFirstMenu) {
    // The menu data holds no levels, so the one to start must be added first.
    WriteLevel(folder / "data", 3, 5);
    const MenuRun run = RunKeys({{1.5, Scan::Esc}}, {{}, {}, false}, {1.0, 2.0}, {"--level", "3", "--difficulty", "1"});
    const auto starts = EventsOf(run.events, "level-start");
    ASSERT_FALSE(starts.empty());
    EXPECT_NE(starts[0].find("\"level\":3,\"difficulty\":1"), std::string::npos) << starts[0];
    // The number follows the first five characters of an event line and is in seconds. Starting
    // within the first second leaves no room for a notice of two and a half.
    EXPECT_LT(std::stod(starts[0].substr(5)), 1.0);
    ASSERT_EQ(run.captures.size(), 2u);
    // Row 170 lies in the scenery box, which begins at row 150.
    EXPECT_EQ(CapturedIndex(run.captures[0].rgb, 150, 170), Scenery);
    // The menu after Esc is the menu of a game in progress.
    EXPECT_EQ(CapturedIndex(run.captures[1].rgb, 150, 30), MainMenu);
}

} // namespace
