/*
 * Builds small data files in memory, whole or damaged in one chosen way, writes them to a
 * temporary folder and checks the verdict on each. CheckDataFolder returns an entry for every file
 * the game knows, present or not, and ByName turns that list into a map for the tests to look up.
 * An absent file has present false and an empty problem; a file that is there but cannot be used
 * has a problem text. ReportDataCheck prints the same check and sums it up in an exit code.
 */
#include <gtest/gtest.h>

#include <map>

#include "Fixture.h"
#include "game/DataFiles.h"
#include "launcher/DataCheck.h"
#include "platform/Files.h"
#include "launcher/QuitSignals.h"

namespace {

using DataCheckTest = MachineTest;

// The stated length and the real number of bytes are separate arguments so that they can disagree.
// The length takes three bytes, lowest first: 5000 becomes 0x88, 0x13, 0x00.
std::vector<uint8_t> SampleFile(uint32_t statedLength, size_t bodyBytes, bool endBlock) {
    std::vector<uint8_t> file(26, 0);
    const uint8_t block[] = {1, static_cast<uint8_t>(statedLength), static_cast<uint8_t>(statedLength >> 8),
                             static_cast<uint8_t>(statedLength >> 16)};
    file.insert(file.end(), block, block + sizeof block);
    file.insert(file.end(), bodyBytes, 0x80);
    if (endBlock) file.push_back(0);
    return file;
}

std::vector<uint8_t> ModuleFile(uint8_t version) {
    std::vector<uint8_t> file = {'R', 'A', 'D', ' '};
    // Padding to 16 bytes puts the version at offset 16, the one byte in which a readable module
    // and an unreadable one differ here.
    file.resize(16, 0);
    file.insert(file.end(), {version, 6, 0, 1, 0, 0, 0});
    return file;
}

// One frame and, unless left out, the closing frame after it.
std::vector<uint8_t> FliFile(uint32_t statedFrameBytes, bool closingFrame = true) {
    std::vector<uint8_t> file(128, 0);
    file[4] = 0x11;
    file[5] = 0xAF;
    // The closing frame is not counted here: the header says 1 even when two frames follow.
    file[6] = 1; // one frame
    std::vector<uint8_t> frame(16, 0);
    // The frame's size is stored lowest byte first. With 70000 it claims far more than the 16
    // bytes that are really there.
    for (int i = 0; i < 4; ++i) frame[i] = static_cast<uint8_t>(statedFrameBytes >> (8 * i));
    frame[4] = 0xFA;
    frame[5] = 0xF1;
    for (int k = 0; k < (closingFrame ? 2 : 1); ++k) file.insert(file.end(), frame.begin(), frame.end());
    return file;
}

// A readable file of each kind.
const std::map<std::string, std::vector<uint8_t>>& GoodFiles() {
    // The keys are the kinds that CheckDataFolder reports, because the exit code test looks up
    // each missing file's content by its kind. A new kind needs an entry here, or at() throws;
    // sprite sets are the exception and are built apart.
    static const std::map<std::string, std::vector<uint8_t>> files = {
        {"palette", std::vector<uint8_t>(768, 7)},
        {"picture", PcxFile([](int x, int) { return static_cast<uint8_t>(x); })},
        {"sound", SampleFile(2, 2, true)},
        {"music", ModuleFile(0x10)},
        {"animation", FliFile(16)},
        {"sound card settings", {'1', ' ', '5', ' ', '1', '\r', '\n'}},
    };
    return files;
}

std::map<std::string, DataFileCheck> ByName(const std::vector<DataFileCheck>& results) {
    std::map<std::string, DataFileCheck> byName;
    // If a name came twice, the later result would replace the earlier one.
    for (const DataFileCheck& r : results) byName[r.name] = r;
    return byName;
}

TEST_F(DataCheckTest, EachFormatsFaultsAreFoundAndNamesMatchInAnyCase) {
    const auto dir = folder / "data";
    WriteBytes(dir / "PIBBETS.PAL", std::vector<uint8_t>(700, 7));                  // short
    WriteBytes(dir / "gpibbet.spr", SprFile(std::vector<SprFrame>(20, {4, 3, 5}))); // whole
    WriteBytes(dir / "PPibbet.Spr", SprFile(std::vector<SprFrame>(3, {4, 3, 5})));  // too few frames
    auto cut = SprFile(std::vector<SprFrame>(24, {4, 3, 5}));
    // All 24 frames are announced, but the last bytes are gone, so this file fails for its length
    // and not for its number of frames.
    cut.resize(cut.size() - 5);
    WriteBytes(dir / "BPibbet.Spr", cut);
    WriteBytes(dir / "NOCOPY.GFX", GoodFiles().at("picture"));
    WriteBytes(dir / "rozu.gfx", std::vector<uint8_t>(300, 1)); // not a picture
    WriteBytes(dir / "Level01.gfx", std::vector<uint8_t>(GoodFiles().at("picture").begin(),
                                                         GoodFiles().at("picture").begin() + 128)); // no palette
    WriteBytes(dir / "rozu.GLD", SampleFile(2, 2, true));
    // One block that claims 5000 bytes, followed by only 10 and no end block.
    WriteBytes(dir / "Intro.gld", SampleFile(5000, 10, false));
    WriteBytes(dir / "Music1.mus", ModuleFile(0x10));
    WriteBytes(dir / "Music2.mus", ModuleFile(0x21));
    WriteBytes(dir / "achtbaan.gfx", FliFile(70000));
    WriteBytes(dir / "sound.cfg", {'x'});

    // Results carry the game's own spelling, so PIBBETS.PAL on disk is looked up as Pibbets.pal
    // below.
    auto results = ByName(CheckDataFolder(dir));
    const struct {
        const char* name;
        bool present;
        bool readable;
    } expected[] = {
        {"Pibbets.pal", true, false},  {"GPibbet.Spr", true, true},  {"PPibbet.Spr", true, false},
        {"BPibbet.Spr", true, false},  {"nocopy.gfx", true, true},   {"rozu.gfx", true, false},
        {"Level01.gfx", true, false},  {"Level02.gfx", false, true}, {"Rozu.gld", true, true},
        {"Intro.gld", true, false},    {"Music1.mus", true, true},   {"Music2.mus", true, false},
        {"achtbaan.gfx", true, false}, {"sound.cfg", true, false},   {"Quit.gfx", false, true},
    };
    for (const auto& e : expected) {
        // Stops before results[e.name] is used: the index operator would add an empty entry for a
        // missing name, and its empty problem would pass for a readable file.
        ASSERT_EQ(results.count(e.name), 1u) << e.name;
        EXPECT_EQ(results[e.name].present, e.present) << e.name;
        EXPECT_EQ(results[e.name].problem.empty(), e.readable) << e.name << ": " << results[e.name].problem;
    }
    EXPECT_EQ(results["PPibbet.Spr"].problem, "3 of 24 frames");
    EXPECT_EQ(results.count("Blevel25.gfx"), 1u);
}

// A sound in a repeat of 0xFFFF times, which the player repeats for ever, or `times`.
std::vector<uint8_t> RepeatingSample(uint16_t times) {
    std::vector<uint8_t> file(26, 0);
    // Each block is a type, a three-byte length and that many bytes. Type 6 opens the repeat with
    // its two-byte count, type 1 holds the sound, type 7 closes the repeat, and the last zero ends
    // the file.
    file.insert(file.end(), {6, 2, 0, 0, static_cast<uint8_t>(times), static_cast<uint8_t>(times >> 8)});
    file.insert(file.end(), {1, 4, 0, 0, 0xA6, 0, 0x80, 0x80});
    file.insert(file.end(), {7, 0, 0, 0, 0});
    return file;
}

// Files the game opens but cannot use are found as the game finds them: too large to open, an
// animation without the frame that closes its loop, a sound that never ends where the game
// waits for its end.
// A language's folder holds the pictures it replaces: each is checked as the game reads it.
TEST_F(DataCheckTest, EveryLanguageFolderIsCheckedForTheFilesItHolds) {
    const auto dir = folder / "data";
    std::filesystem::create_directories(dir / "en");
    WriteBytes(dir / "achtbaan.gfx", FliFile(16));
    // The whole animation in the data folder must not hide the fault of this one; each gets its
    // own entry, the language's under en/.
    WriteBytes(dir / "en" / "ACHTBAAN.GFX", FliFile(16, false)); // cut short; names in any case
    WriteBytes(dir / "en" / "Quit.gfx", {'n', 'o'});
    WriteBytes(dir / "en" / "MainMenu.gfx", GoodFiles().at("picture"));
    auto results = ByName(CheckDataFolder(dir));
    EXPECT_EQ(results["achtbaan.gfx"].problem, "");
    EXPECT_EQ(results["en/achtbaan.gfx"].problem, "the closing frame 2 is missing");
    EXPECT_NE(results["en/Quit.gfx"].problem, "");
    EXPECT_TRUE(results["en/MainMenu.gfx"].present);
    EXPECT_EQ(results["en/MainMenu.gfx"].problem, "");
    EXPECT_EQ(results.count("en/Pibbets.pal"), 0u) << "what the folder lacks is the data folder's";
}

TEST_F(DataCheckTest, VerdictsFollowWhatTheGameDoesWithTheFile) {
    const auto dir = folder / "data";
    WriteBytes(dir / "Level05.gfx", GoodFiles().at("picture"));
    // Growing the file adds zeros at its end, so only the size changes. 17 << 20 is 17,825,792
    // bytes, over the limit of 16,777,216 that Level06.gfx meets exactly and still passes.
    std::filesystem::resize_file(dir / "Level05.gfx", 17 << 20);
    WriteBytes(dir / "Level06.gfx", GoodFiles().at("picture"));
    std::filesystem::resize_file(dir / "Level06.gfx", 16 << 20); // the largest the game opens
    WriteBytes(dir / "achtbaan.gfx", FliFile(16, false));
    WriteBytes(dir / "Rozu.gld", RepeatingSample(0xFFFF));
    // The same bytes as Rozu.gld with the opposite verdict: what counts is whether the game waits
    // for that sound to end. Boom.gld repeats just 3 times and so ends by itself.
    WriteBytes(dir / "Intro.gld", RepeatingSample(0xFFFF)); // cut short as the animation ends
    WriteBytes(dir / "Boom.gld", RepeatingSample(3));
    auto results = ByName(CheckDataFolder(dir));
    const struct {
        const char* name;
        const char* problem;
    } expected[] = {
        {"Level05.gfx", "larger than the 16 MB the game opens"},
        {"Level06.gfx", ""},
        {"achtbaan.gfx", "the closing frame 2 is missing"},
        {"Rozu.gld", "repeats for ever, and the game waits for this sound to end"},
        {"Intro.gld", ""},
        {"Boom.gld", ""},
    };
    for (const auto& e : expected) EXPECT_EQ(results[e.name].problem, e.problem) << e.name;
}

TEST_F(DataCheckTest, ExitCodeIsZeroOnlyWhenEveryNeededFileIsThereAndReadable) {
    const auto dir = folder / "data";
    std::FILE* sink = std::tmpfile();
    EXPECT_EQ(ReportDataCheck(dir, sink), 1);
    // With nothing written yet the list still names each file, and the loop builds a complete
    // folder from it.
    const auto all = CheckDataFolder(dir);
    for (const DataFileCheck& r : all) {
        EXPECT_FALSE(r.present) << r.name;
        // Optional files stay absent, so the 0 below also shows that their absence does not count
        // as a failure.
        if (r.optional) continue;
        if (r.kind == "sprite set") WriteBytes(dir / r.name, SprFile(std::vector<SprFrame>(28, {2, 2, 1})));
        else WriteBytes(dir / r.name, GoodFiles().at(r.kind));
    }
    EXPECT_EQ(ReportDataCheck(dir, sink), 0);
    // An empty file is present but unreadable, which alone turns the exit code back to 1.
    WriteBytes(dir / "Whoops.gfx", {});
    EXPECT_EQ(ReportDataCheck(dir, sink), 1);
    std::fclose(sink);
}

// Ctrl+C stops the check at the next file: what was checked is shown, the rest is not read.
TEST_F(DataCheckTest, QuitSignalStopsTheCheckWithTheSignalsExitCode) {
    const auto dir = folder / "data";
    std::FILE* sink = std::tmpfile();
    // Set before the check begins, hence 0 files in the text. The flag is global and is cleared
    // straight after the call, or it would stop the checks of later tests too.
    QuitSignalled = SIGINT;
    const int exitCode = ReportDataCheck(dir, sink);
    QuitSignalled = 0;
    // The stream was just written to and stands at its end; it has to go back to the start before
    // it can be read.
    std::rewind(sink);
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), sink));
    std::fclose(sink);
    // 128 plus the signal's number is how shells report a program ended by a signal: 130 for
    // SIGINT.
    EXPECT_EQ(exitCode, 128 + SIGINT);
    EXPECT_EQ(text, "data folder: " + dir.string() + "\nstopped by a signal after 0 files\n");
}

} // namespace
