#include <gtest/gtest.h>

#include "Fixture.h"
#include "e2e/Program.h"

namespace {

using SoundRunTest = MachineTest;

std::string Text(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(SoundRunTest, LauncherWritesSoundCfgForTheVirtualCardOnlyWhenNoneIsThere) {
    const auto save = folder / "save";
    const std::vector<std::string> common{"--headless", "--run-for",  "1", "--data", (folder / "data").string(),
                                          "--save-dir", save.string()};
    struct Case {
        std::vector<std::string> extra;
        const char* written;
        const char* report; // in what the game prints
    };
    const Case cases[] = {
        {{}, "2 5 1\r\n", "IRQ = 5    Base IO = $0220    DMA Channel = 1"},
        {{"--sound-card", "none"}, "2 5 0\r\n", "Geen Geluid"},
        {{"--sound-card", "260,10,3"}, "6 10 3\r\n", "Geluidskaart gevonden!"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(save / "sound.cfg");
        std::vector<std::string> args = common;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ProgramRun run = RunPibbets(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(Text(save / "sound.cfg"), c.written);
        EXPECT_NE(run.out.find(c.report), std::string::npos) << run.out;
    }
    // One in the data folder is the player's own: the launcher leaves it be.
    std::filesystem::remove(save / "sound.cfg");
    WriteBytes(folder / "data" / "SOUND.CFG", {'4', ' ', '7', ' ', '1'});
    const ProgramRun run = RunPibbets(common);
    EXPECT_FALSE(std::filesystem::exists(save / "sound.cfg"));
    EXPECT_NE(run.out.find("Fout bij detectie van de geluidskaart!"), std::string::npos) << run.out;
}

// The replay's card wins over a data folder that describes another one.
TEST_F(SoundRunTest, ReplayThatNamesItsCardGetsASoundCfgForIt) {
    WriteBytes(folder / "data" / "sound.cfg", {'2', ' ', '5', ' ', '1'});
    const std::string replay = "pibbets-replay 1\nsound-card none\nparams\nend 1000000\n";
    WriteBytes(folder / "run.replay", std::vector<uint8_t>(replay.begin(), replay.end()));
    const ProgramRun run = RunPibbets({"--headless", "--data", (folder / "data").string(), "--replay",
                                       (folder / "run.replay").string(), "--run-for", "1"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Geen Geluid"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Fout bij detectie"), std::string::npos) << run.out;
}

TEST_F(SoundRunTest, BadSoundCardIsRefused) {
    for (const char* value : {"220,5", "221,5,1", "220,16,1", "220,5,4", "300,5,1"}) {
        const ProgramRun run = RunPibbets({"--headless", "--sound-card", value});
        EXPECT_EQ(run.exitCode, 64) << value;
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
    ASSERT_GE(captures[0].size(), 44u);
    EXPECT_EQ(std::string(captures[0].begin(), captures[0].begin() + 4), "RIFF");
    const uint32_t dataBytes = captures[0][40] | (captures[0][41] << 8) | (captures[0][42] << 16) |
                               (static_cast<uint32_t>(captures[0][43]) << 24);
    EXPECT_EQ(dataBytes, captures[0].size() - 44);
    EXPECT_EQ(captures[0], captures[1]);
}

} // namespace
