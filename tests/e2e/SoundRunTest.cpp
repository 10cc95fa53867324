/*
 * Runs the built program headless with differing sound cards and checks what it prints, which
 * sample events it logs and which files it leaves. The card can come from a sound.cfg in the save
 * or data folder, from --sound-card or from a replay, and the tests settle which of these wins.
 * The runs of a CardRunTest share one data folder, save folder and events file, so a run's events
 * have to be read before the next run starts. The last two tests cover refused card values and the
 * audio capture.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Fixture.h"
#include "e2e/GameData.h"
#include "e2e/Program.h"

namespace {

using SoundRunTest = MachineTest;

std::string Text(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The intro's pictures, and a second of sound for each of its samples: with the card where
// the game looks for it, both play through; elsewhere the first never ends.
class CardRunTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        WriteMenuData(data);
        for (const char* name : {"Rozu.gld", "Intro.gld"}) WriteBytes(data / name, GldBytes(10000, 156));
    }

    // The extra arguments come last, after the shared ones. Both samples of the intro fit well
    // inside the six seconds.
    ProgramRun Run(const std::vector<std::string>& extra) {
        std::vector<std::string> args{"--headless", "--run-for",   "6",        "--data",       data.string(),
                                      "--save-dir", save.string(), "--events", events.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunPibbets(args);
    }
    // Counts for the latest run, as the events path is the same for each.
    size_t SamplesPlayed() const { return EventsOf(ReadLines(events), "sample").size(); }

    // These are set while the fixture is constructed, before SetUp runs, so folder must have its
    // value by the end of the base constructor.
    const std::filesystem::path data = folder / "data", save = folder / "save", events = folder / "ev.jsonl";
};

TEST_F(CardRunTest, TheCardIsWhereTheSoundCfgTheGameReadsSaysAndNoneIsWritten) {
    struct Case {
        const char* dataConfig; // nullptr: none
        const char* saveConfig;
        std::vector<std::string> extra;
        const char* report; // in what the game prints
        size_t samples;
    };
    // The first number n of sound.cfg stands for port $02n0, so "2 7 1" is $0220, IRQ 7, DMA 1;
    // --sound-card takes the port's digits whole, as in 260. In order: the data folder's file
    // alone; the save folder's over it; neither, which gives 220,5,1; DMA 0, which ends in no
    // sound; the option over both files; the option silencing a card the data folder describes.
    const Case cases[] = {
        {"2 7 1", nullptr, {}, "IRQ = 7    Base IO = $0220    DMA Channel = 1", 2},
        {"2 5 1", "4 10 3\r\n", {}, "IRQ = 10    Base IO = $0240    DMA Channel = 3", 2},
        {nullptr, nullptr, {}, "IRQ = 5    Base IO = $0220    DMA Channel = 1", 2},
        {"2 5 0", nullptr, {}, "Geen Geluid", 0},
        {"2 7 1", "4 10 3", {"--sound-card", "260,10,3"}, "IRQ = 10    Base IO = $0260    DMA Channel = 3", 2},
        {"2 7 1", nullptr, {"--sound-card", "none"}, "Geen Geluid", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        // The cases share both folders, so a sound.cfg left by one would decide the next. Removing
        // a file that is not there is no error.
        std::filesystem::remove(data / "sound.cfg");
        std::filesystem::remove(save / "sound.cfg");
        if (c.dataConfig)
            WriteBytes(data / "sound.cfg", std::vector<uint8_t>(c.dataConfig, c.dataConfig + strlen(c.dataConfig)));
        if (c.saveConfig)
            WriteBytes(save / "sound.cfg", std::vector<uint8_t>(c.saveConfig, c.saveConfig + strlen(c.saveConfig)));
        const ProgramRun run = Run(c.extra);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find(c.report), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Fout bij detectie"), std::string::npos) << run.out;
        // The printed settings alone would not show that the machine's card has them; the second
        // sample does, since it starts once the first has ended.
        EXPECT_EQ(SamplesPlayed(), c.samples);
        EXPECT_EQ(std::filesystem::exists(data / "sound.cfg"), c.dataConfig != nullptr);
        EXPECT_EQ(std::filesystem::exists(save / "sound.cfg"), c.saveConfig != nullptr);
        // Compares the content too, line end included, so a rewrite of the file by the game would
        // show.
        if (c.saveConfig) { EXPECT_EQ(Text(save / "sound.cfg"), c.saveConfig); }
    }
}

// A card named for one run is that run's: the next plain run finds the card its sound.cfg
// describes, and a recording of the first replays with the card it had.
TEST_F(CardRunTest, ACardNamedForOneRunStaysInThatRun) {
    const std::string recording = (folder / "named.replay").string();
    const ProgramRun named = Run({"--sound-card", "240,7,1", "--record", recording});
    EXPECT_EQ(named.exitCode, 0) << named.err;
    EXPECT_NE(named.out.find("IRQ = 7    Base IO = $0240    DMA Channel = 1"), std::string::npos) << named.out;
    EXPECT_EQ(SamplesPlayed(), 2u);
    // Kept now, because the plain run below writes to the same events path.
    const std::vector<std::string> namedEvents = ReadLines(events);
    EXPECT_FALSE(std::filesystem::exists(save / "sound.cfg"));

    const ProgramRun plain = Run({});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_NE(plain.out.find("IRQ = 5    Base IO = $0220    DMA Channel = 1"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("Geluidskaart gevonden!"), std::string::npos) << plain.out;
    EXPECT_EQ(SamplesPlayed(), 2u);
    EXPECT_EQ(ReadBytes(save / "Settings.Set"), (std::vector<uint8_t>{1, 1}));

    // Called without Run, so neither --save-dir nor --sound-card is given: port $0240 can come
    // from the recording alone. The length matches the recorded run, which lets the events be
    // compared whole.
    const ProgramRun replayed = RunPibbets(
        {"--headless", "--replay", recording, "--data", data.string(), "--events", events.string(), "--run-for", "6"});
    EXPECT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_NE(replayed.out.find("Base IO = $0240"), std::string::npos) << replayed.out;
    EXPECT_EQ(ReadLines(events), namedEvents);
    EXPECT_FALSE(std::filesystem::exists(save / "sound.cfg"));
}

// The replay's card wins over a data folder that describes another one.
TEST_F(SoundRunTest, ReplayThatNamesItsCardGetsASoundCfgForIt) {
    WriteBytes(folder / "data" / "sound.cfg", {'2', ' ', '5', ' ', '1'});
    // The end is in microseconds: 1000000 is the one second that --run-for allows.
    const std::string replay = "pibbets-replay 1\nsound-card none\nparams\nend 1000000\n";
    WriteBytes(folder / "run.replay", std::vector<uint8_t>(replay.begin(), replay.end()));
    const ProgramRun run = RunPibbets({"--headless", "--data", (folder / "data").string(), "--replay",
                                       (folder / "run.replay").string(), "--run-for", "1"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Geen Geluid"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Fout bij detectie"), std::string::npos) << run.out;
}

TEST_F(SoundRunTest, BadSoundCardIsRefused) {
    // The first value lacks its DMA channel; each of the others differs from 220,5,1 in one field,
    // so a refusal points at that field.
    for (const char* value : {"220,5", "221,5,1", "220,16,1", "220,5,4", "300,5,1"}) {
        const ProgramRun run = RunPibbets({"--headless", "--sound-card", value});
        EXPECT_EQ(run.exitCode, 64) << value;
        // Naming the option shows that the run failed over the card and not over something else,
        // such as its data.
        EXPECT_NE(run.err.find("--sound-card"), std::string::npos) << run.err;
    }
}

TEST_F(SoundRunTest, AudioCaptureIsAWavOfTheWholeRunAndTheSameEveryTime) {
    std::vector<uint8_t> captures[2];
    for (int i = 0; i < 2; ++i) {
        const auto wav = folder / ("a" + std::to_string(i) + ".wav");
        const ProgramRun run = RunPibbets({"--headless", "--run-for", "3", "--data", (folder / "data").string(),
                                           "--save-dir", (folder / "save").string(), "--capture-audio", wav.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        captures[i] = ReadBytes(wav);
    }
    // Guards the header reads below, which would run past the end of a shorter file.
    ASSERT_GE(captures[0].size(), 44u);
    EXPECT_EQ(std::string(captures[0].begin(), captures[0].begin() + 4), "RIFF");
    // The data size is little-endian at bytes 40 to 43: 10 27 00 00 gives 16 + 39 * 256 = 10000.
    // The top byte is cast first, as shifting it as a signed int could reach the sign bit.
    const uint32_t dataBytes = captures[0][40] | (captures[0][41] << 8) | (captures[0][42] << 16) |
                               (static_cast<uint32_t>(captures[0][43]) << 24);
    EXPECT_EQ(dataBytes, captures[0].size() - 44);
    EXPECT_EQ(captures[0], captures[1]);
}

} // namespace
