/*
 * Checks the replay text format and the command line parser. A replay is formatted and parsed back
 * to an equal value, and damaged texts must give one exact message that names the line at fault.
 * The option tests do the same for arguments: good ones land in Options, bad ones fill the error
 * string. Messages are compared whole, so a change of wording in either parser has to be made here
 * as well.
 */
#include "launcher/Replay.h"

#include <gtest/gtest.h>

#include "launcher/Options.h"

namespace {

TEST(ReplayTest, FormatAndParseRoundTrip) {
    Replay r;
    r.dataFingerprint = "3f2a";
    // 13:45:10 is 49510 seconds. The time-of-day line takes HH:MM:SS, so the value is kept to
    // whole seconds to survive the round trip.
    r.timeOfDayMs = ((13 * 60 + 45) * 60 + 10) * 1000;
    r.soundCard = ReplaySoundCard{true, 0x220, 5, 1};
    r.language = "en";
    r.params = {"Purple", "Kettle"};
    // The three entries cover a file with bytes, one with no contents value and one with zero
    // bytes. The last two must stay distinct through the text, or the comparison at the end fails.
    r.files = {{"Settings.Set", std::vector<uint8_t>{1, 0}},
               {"SAVEFILE.DAT", std::nullopt},
               {"sound.cfg", std::vector<uint8_t>{}}};
    r.level = 3;
    r.difficulty = 2;
    r.skipIntro = true;
    // Both keys carry the same microsecond: equal times are allowed and keep their order, only
    // going back is refused.
    r.keys = {{1234567, 0x1C}, {1234567, 0x9C}};
    r.endUs = 98765432;
    const std::string text = FormatReplay(r);
    EXPECT_NE(text.find("k 1234567 1c\n"), std::string::npos);
    EXPECT_NE(text.find("file Settings.Set 0100\n"), std::string::npos);
    const ReplayParse parsed = ParseReplay(text);
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.replay, r);
}

TEST(ReplayTest, EmptyParamsAndNoSoundCard) {
    const ReplayParse parsed = ParseReplay("pibbets-replay 1\nsound-card none\nparams\nend 5\n");
    ASSERT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.replay.params.empty());
    // 'none' still fills the optional, with present set to false, so a replay that asks for no
    // card differs from one that does not mention the card.
    EXPECT_FALSE(parsed.replay.soundCard->present);
}

TEST(ReplayTest, MalformedLinesNameTheLine) {
    struct Case {
        std::string text;
        const char* error;
    };
    for (const Case& c :
         {Case{"", "line 1: not a pibbets replay (version 1)"},
          Case{"pibbets-replay 2\nend 1\n", "line 1: not a pibbets replay (version 1)"},
          Case{"pibbets-replay 1\nk 10 zz\nend 20\n", "line 2: k takes a machine microsecond and a hex byte"},
          Case{"pibbets-replay 1\nk 10 1c\nk 5 9c\nend 20\n", "line 3: key times must not go back"},
          Case{"pibbets-replay 1\nk 10000000000001 1c\nend 20\n",
               "line 2: k takes a machine microsecond and a hex byte"},
          Case{"pibbets-replay 1\nend 2575338919462038690\n", "line 2: end takes a machine microsecond"},
          Case{"pibbets-replay 1\ntime-of-day 25:00:00\nend 1\n", "line 2: time-of-day takes HH:MM:SS"},
          Case{"pibbets-replay 1\ntime-of-day -1:00:00\nend 1\n", "line 2: time-of-day takes HH:MM:SS"},
          Case{"pibbets-replay 1\nfile x 0g\nend 1\n", "line 2: file contents must be hex digits or '-'"},
          Case{"pibbets-replay 1\nbogus\nend 1\n", "line 2: unknown line 'bogus'"},
          Case{"pibbets-replay 1\nparams\nlevel 26 0\nend 1\n",
               "line 3: level takes a level of 1 to 25 and a difficulty of 0 to 255"},
          Case{"pibbets-replay 1\nlevel 0 0\nend 1\n",
               "line 2: level takes a level of 1 to 25 and a difficulty of 0 to 255"},
          Case{"pibbets-replay 1\nk 1 1c\n", "line 2: the replay has no 'end' line"},
          // Cut short or run over: the line says what it takes.
          Case{"pibbets-replay 1\nk 2000000\nend 3\n",
               "line 2: 'k' is cut short: it takes a machine microsecond and a hex byte"},
          Case{"pibbets-replay 1\nparams\nend\n", "line 3: 'end' is cut short: it takes a machine microsecond"},
          Case{"pibbets-replay 1\nlevel 3\nend 1\n", "line 2: 'level' is cut short: it takes a level and a difficulty"},
          Case{"pibbets-replay 1\nk 1 1c 9c\nend 3\n",
               "line 2: 'k' has more than it takes: it takes a machine microsecond and a hex byte"},
          Case{"pibbets-replay 1\nlanguage fr\nend 1\n", "line 2: language takes nl or en"},
          Case{std::string("pibbets-replay 1\nk 1\0 1c\nend 3\n", 31), "line 2: holds a NUL byte"}}) {
        EXPECT_EQ(ParseReplay(c.text).error, c.error) << c.text;
    }
}

TEST(OptionsTest, ParsesOptionsAndKeepsParametersForTheGame) {
    // Mixes both ways to give a value, '--run-for 2.5' and '--events=ev.jsonl', with a game
    // parameter in between. After the bare '--' everything is a parameter, so '--Kettle' is not
    // looked up as an option.
    const ParseResult r = ParseCommandLine({"--headless", "--run-for", "2.5", "Purple", "--events=ev.jsonl",
                                            "--capture-frames", "f", "--capture-at", "1,2.25", "--", "--Kettle"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_DOUBLE_EQ(*r.options.runForSeconds, 2.5);
    EXPECT_EQ(r.options.eventsFile, "ev.jsonl");
    // 2.25 has an exact binary form, so comparing the doubles for equality is sound here.
    EXPECT_EQ(r.options.captureAt, (std::vector<double>{1, 2.25}));
    EXPECT_EQ(r.options.params, (std::vector<std::string>{"Purple", "--Kettle"}));
}

TEST(OptionsTest, WindowOptions) {
    const Options defaults = ParseCommandLine({}).options;
    EXPECT_FALSE(defaults.scale);
    // These two start switched on, so they take on or off as a value. Plain flags such as
    // --fullscreen start off and need only be named.
    EXPECT_TRUE(defaults.aspect && defaults.vsync);
    EXPECT_FALSE(defaults.fullscreen || defaults.keepRunning);
    const ParseResult r =
        ParseCommandLine({"--scale", "3", "--fullscreen", "--aspect", "off", "--vsync=off", "--keep-running"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.scale, 3);
    EXPECT_TRUE(r.options.fullscreen && r.options.keepRunning);
    EXPECT_FALSE(r.options.aspect || r.options.vsync);
}

TEST(OptionsTest, BadOptionsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // A word after an option that needs a value is taken as that value even if it starts with a
    // dash, so '--run-for -1' complains of the number and not of an unknown option. The empty
    // --capture-frames case also passes --capture-every, so that the missing partner option cannot
    // be the error reported.
    for (const Case& c :
         {Case{{"--bogus"}, "unknown option '--bogus'"}, Case{{"--run-for"}, "--run-for needs a value"},
          Case{{"--run-for", "-1"}, "--run-for takes seconds, not '-1'"},
          Case{{"--headless=yes"}, "--headless takes no value"},
          Case{{"--time-of-day", "7:00"}, "--time-of-day takes HH:MM:SS, not '7:00'"},
          Case{{"--capture-frames", "d"}, "--capture-frames needs --capture-every or --capture-at"},
          Case{{"--heap-kb", "0"}, "--heap-kb takes 1 to 552, not '0'"},
          Case{{"--scale", "0"}, "--scale takes 1 to 16, not '0'"},
          Case{{"--aspect", "maybe"}, "--aspect takes on or off, not 'maybe'"},
          Case{{"--vsync"}, "--vsync needs a value"}, Case{{"--language", "de"}, "--language takes nl or en, not 'de'"},
          Case{{"--volume", "101"}, "--volume takes 0 to 100, not '101'"},
          Case{{"--music-volume", "-1"}, "--music-volume takes 0 to 100, not '-1'"},
          Case{{"--audio-filter", "on"}, "--audio-filter takes card or off, not 'on'"},
          Case{{"--verify"}, "--verify takes replays as its parameters, and no --replay or --record"},
          Case{{"--verify", "a.replay", "--replay", "b.replay"},
               "--verify takes replays as its parameters, and no --replay or --record"},
          // An empty value is a mistake, not an option left out.
          Case{{"--replay", ""}, "--replay needs a value, not an empty one"},
          Case{{"--record="}, "--record needs a value, not an empty one"},
          Case{{"--save-dir", ""}, "--save-dir needs a value, not an empty one"},
          Case{{"--events", ""}, "--events needs a value, not an empty one"},
          Case{{"--capture-frames", "", "--capture-every", "1"}, "--capture-frames needs a value, not an empty one"},
          Case{{"--data="}, "--data needs a value, not an empty one"}}) {
        EXPECT_EQ(ParseCommandLine(c.args).error, c.error);
    }
}

} // namespace
