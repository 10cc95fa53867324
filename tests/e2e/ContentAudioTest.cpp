// A headless run of the shipped content through the intro, the main menu and into a level,
// with the sound captured: the intro's sounds (no music plays then) and the menu's music are
// both audible, nothing clips, and the two are within 6 dB of each other.
#include <gtest/gtest.h>

#include <regex>

#include "Fixture.h"
#include "e2e/Program.h"
#include "tools/sounds/Analysis.h"

namespace {

// Reads the number right after the "t": key, in seconds; the 4 steps over the key itself. The line
// must have that key.
double TimeOf(const std::string& line) { return std::stod(line.substr(line.find("\"t\":") + 4)); }

// Cuts out the samples between two times. An end past the recording is drawn back to its last
// sample, and a start at or past the end gives an empty result. The times must not be negative, as
// they are turned into unsigned indexes.
std::vector<double> Window(const std::vector<double>& samples, double rateHz, double fromS, double toS) {
    auto first = static_cast<size_t>(fromS * rateHz), end = static_cast<size_t>(toS * rateHz);
    end = std::min(end, samples.size());
    return first < end ? std::vector<double>(samples.begin() + static_cast<long>(first),
                                             samples.begin() + static_cast<long>(end))
                       : std::vector<double>{};
}

// Enter ends the ride, Enter picks a new game, Enter the difficulty; Space in the level.
class ContentAudioTest : public MachineTest {
  protected:
    ProgramRun Run(const std::filesystem::path& wav, std::vector<std::string> more = {}) {
        // Key times are in microseconds and codes are scan codes, with bit 7 set for the release:
        // Enter goes down as 1c at 9 s and up as 9c 60 ms later. The replay ends at 21 s, within
        // the 22 given to --run-for.
        const std::string replay =
            "pibbets-replay 1\ntime-of-day 10:00:00\nsound-card 220,5,1\nparams\nfile Settings.Set 0101\n"
            "k 9000000 1c\nk 9060000 9c\nk 15000000 1c\nk 15060000 9c\nk 16000000 1c\nk 16060000 9c\n"
            "k 19000000 39\nk 19060000 b9\nend 21000000\n";
        WriteBytes(folder / "run.replay", std::vector<uint8_t>(replay.begin(), replay.end()));
        std::vector<std::string> args = {"--headless",
                                         "--replay",
                                         (folder / "run.replay").string(),
                                         "--data",
                                         PIBBETS_DATA_DIR,
                                         "--save-dir",
                                         (folder / "save").string(),
                                         "--run-for",
                                         "22",
                                         "--capture-audio",
                                         wav.string()};
        args.insert(args.end(), more.begin(), more.end());
        return RunPibbets(args);
    }
};

TEST_F(ContentAudioTest, IntroSoundsAndMenuMusicAreAudibleUnclippedAndAlike) {
    const auto wav = folder / "run.wav", events = folder / "ev.jsonl";
    const ProgramRun run = Run(wav, {"--events", events.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // -1 stands for an event not seen yet; the checks after the loop stop the test before such a
    // time could reach Window.
    double introS = -1, musicS = -1, afterMusicS = -1, levelS = -1, levelSampleS = -1;
    for (const std::string& line : ReadLines(events)) {
        if (levelS < 0 && line.find("\"event\":\"level-start\"") != std::string::npos) levelS = TimeOf(line);
        // There is no test for a first time here, so the value moves on to the last sample of the
        // run.
        if (levelS >= 0 && line.find("\"event\":\"sample\"") != std::string::npos) levelSampleS = TimeOf(line);
        if (introS < 0 && line.find("\"file\":\"Rozu.gld\"") != std::string::npos) introS = TimeOf(line);
        // Samples up to half a second after the music starts are passed over, so that a sound
        // which comes with its start does not end the stretch of music alone.
        if (musicS < 0 && line.find("\"event\":\"music\"") != std::string::npos) musicS = TimeOf(line);
        else if (musicS >= 0 && afterMusicS < 0 && line.find("\"event\":\"sample\"") != std::string::npos &&
                 TimeOf(line) > musicS + 0.5)
            afterMusicS = TimeOf(line);
    }
    ASSERT_GE(introS, 0) << "the logo's jingle did not play";
    ASSERT_GT(musicS, introS) << "the music did not start after the intro";
    // With more than a second between the two, the music window below is at least 0.8 s long.
    ASSERT_GT(afterMusicS, musicS + 1.0) << "no menu sound after a second of music alone";
    ASSERT_GT(levelSampleS, levelS) << "no effect played in the level";

    double rateHz = 0;
    const std::vector<double> all = ReadWav(wav.string(), rateHz);
    const LevelFigures whole = MeasureLevels(all, rateHz);
    EXPECT_EQ(whole.clippedSamples, 0u);
    EXPECT_LT(whole.peakDb, -1.0);
    const LevelFigures intro = MeasureLevels(Window(all, rateHz, introS, musicS), rateHz);
    // Starts 0.2 s late to leave out the music's onset, and stops before the next menu sound, so
    // that the level is that of the music.
    const LevelFigures music = MeasureLevels(Window(all, rateHz, musicS + 0.2, afterMusicS), rateHz);
    EXPECT_GT(intro.activeRmsDb, -35.0);
    EXPECT_GT(music.activeRmsDb, -35.0);
    // 6 dB is about a factor of two in amplitude.
    EXPECT_NEAR(intro.activeRmsDb, music.activeRmsDb, 6.0);
    // The menu's sounds and the level's over its music still leave headroom.
    const LevelFigures rest = MeasureLevels(Window(all, rateHz, afterMusicS, whole.seconds), rateHz);
    EXPECT_LT(rest.peakDb, -1.0);
}

TEST_F(ContentAudioTest, TwoCapturesOfOneReplayAreTheSameWithTheCardsFilter) {
    // The first two captures use the card's filter and must match byte for byte; the third has it
    // off and serves as the contrast.
    std::vector<uint8_t> captures[3];
    for (int i = 0; i < 3; ++i) {
        const auto wav = folder / ("run" + std::to_string(i) + ".wav");
        const ProgramRun run = Run(wav, i == 2 ? std::vector<std::string>{"--audio-filter", "off"}
                                               : std::vector<std::string>{"--audio-filter", "card"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        captures[i] = ReadBytes(wav);
    }
    // 44 bytes of WAV header and 20 seconds of 48,000 two-byte samples, 1,920,044 bytes in all:
    // equal captures prove little if they are empty or cut short.
    ASSERT_GT(captures[0].size(), 44u + 20 * 48'000 * 2);
    EXPECT_EQ(captures[0], captures[1]);
    // The filter may change the samples' values but not their number.
    EXPECT_EQ(captures[2].size(), captures[0].size());
    EXPECT_NE(captures[2], captures[0]) << "the filter changed nothing";
}

} // namespace
