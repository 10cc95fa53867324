// A headless run on the built free content through the notice, the menus, a help page, the
// difficulty choice and a pause: every screen shows its pictures as drawn.
#include <filesystem>
#include <gtest/gtest.h>

#include "Fixture.h"
#include "e2e/Program.h"
#include "launcher/Png.h"
#include "tools/content/Formats.h"
#include "video/Pictures.h"

namespace {

namespace fs = std::filesystem;

// Checks the separate program run against pictures loaded in this process: DataWithALevel builds
// the content that both use, Layer gives the pixels a picture should show, and Shows looks for
// them in a captured frame.
class ContentScreensTest : public MachineTest {
  protected:
    // The built content plus a plain first level to pause in.
    fs::path DataWithALevel() {
        // Works on a copy in the test's own folder, so the built content stays as it is and
        // TearDown removes the added level.
        const fs::path data = folder / "content";
        fs::copy(PIBBETS_DATA_DIR, data, fs::copy_options::recursive);
        PaletteBytes palette{};
        Image terrain(320, 200);
        terrain.Put(0, 0, 60);
        for (int x = 0; x < 320; ++x) terrain.Put(x, 150, 9);
        terrain.Put(100, 149, 15);
        WriteFileBytes((data / "Blevel01.gfx").string(), EncodePcx(terrain, palette));
        WriteFileBytes((data / "Level01.gfx").string(), EncodePcx(Image(320, 200), palette));
        return data;
    }
    // A picture's pixels other than colour 0, as the game reads it, in RGB.
    std::vector<std::array<int, 4>> Layer(const fs::path& data, const std::string& name) {
        // Boot resets the machine and the program state, so each picture gets its page allocated
        // and cleared anew, and nothing of the picture before remains in the layer.
        MachineSettings settings;
        settings.dataDir = data;
        Boot(settings);
        AllocPages(1);
        FillPage(0, Video.PageTable[1]);
        Palette palette{};
        LoadPicture(0, 0, name, palette, Video.PageTable[1]);
        std::vector<std::array<int, 4>> layer;
        for (int p = 0; p < 64000; ++p)
            if (const uint8_t c = PeekByte(PageAddress(Video.PageTable[1]) + static_cast<uint32_t>(p))) {
                // Widens a 6-bit colour level to 8 bits by repeating its top two bits below: 63
                // becomes 255 and 32 becomes 130. Shows compares exactly, so this must agree with
                // the captures' own conversion.
                auto wide = [&](int i) { return (palette[c * 3 + i] << 2) | (palette[c * 3 + i] >> 4); };
                layer.push_back({p, wide(0), wide(1), wide(2)});
            }
        return layer;
    }
    // Whether a capture shows the layer, but for the few pixels a cursor or mark covers.
    static bool Shows(const std::vector<uint8_t>& rgb, const std::vector<std::array<int, 4>>& layer) {
        // The capture must be 320 x 200 with three bytes a pixel, because p indexes it directly.
        size_t same = 0;
        for (const auto& [p, r, g, b] : layer)
            same += rgb[size_t(p) * 3] == r && rgb[size_t(p) * 3 + 1] == g && rgb[size_t(p) * 3 + 2] == b;
        // 98 in 100 pixels must match, so 980 of a layer of 1000. An empty layer counts as not
        // shown, or it would match every capture.
        return !layer.empty() && same * 100 >= layer.size() * 98;
    }
};

TEST_F(ContentScreensTest, NoticeMenusHelpDifficultyAndPauseShowTheirPictures) {
    const fs::path data = DataWithALevel();
    // Gives a press and its release 60 ms later as two replay lines: key(6.0, 0x50) makes "k
    // 6000000 50" and "k 6060000 d0".
    const auto key = [](double s, int code) {
        const long us = long(s * 1e6);
        char line[64];
        std::snprintf(line, sizeof line, "k %ld %02x\nk %ld %02x\n", us, code, us + 60000, code | 0x80);
        return std::string(line);
    };
    std::string replay = "pibbets-replay 1\ntime-of-day 10:00:00\nparams PurpleKettle\n"
                         "file Settings.Set 0000\nfile SAVEFILE.DAT -\n";
    // Five steps down the menu and, after the help page, five back up.
    const double downs[] = {6.0, 6.5, 7.0, 7.5, 8.0}, ups[] = {12.5, 13.0, 13.5, 14.0, 14.5};
    for (double t : downs) replay += key(t, 0x50);
    // 0x1C is Enter, 0x39 Space and 0x01 Escape. The calls are added in the order of their times.
    replay += key(8.5, 0x1C) + key(9.5, 0x1C) + key(10.5, 0x39) + key(11.5, 0x01);
    for (double t : ups) replay += key(t, 0x48);
    // 0x19 is the P key, pressed at 19 s to pause in the level.
    replay += key(15.0, 0x1C) + key(16.0, 0x1C) + key(19.0, 0x19) + key(20.5, 0x39) + "end 21000000\n";
    WriteBytes(folder / "tour.replay", std::vector<uint8_t>(replay.begin(), replay.end()));
    const fs::path frames = folder / "frames";
    const ProgramRun run = RunPibbets({"--headless", "--replay", (folder / "tour.replay").string(), "--data",
                                       data.string(), "--save-dir", (folder / "save").string(), "--capture-frames",
                                       frames.string(), "--capture-every", "7", "--run-for", "21"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::vector<uint8_t>> captures;
    // The folder is read in no particular order, which does no harm, as any capture may match.
    for (const auto& entry : fs::directory_iterator(frames)) {
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(ReadPng(entry.path().string(), w, h, rgb));
        captures.push_back(std::move(rgb));
    }
    // One matching capture is enough for each picture; the order in which the screens came is not
    // checked. Layer boots this process's machine each time, which cannot disturb the run, as that
    // has ended.
    for (const char* picture : {"nocopy.gfx", "MainMenu.gfx", "HelpMenu.gfx", "story.gfx", "keuze.gfx", "Pause.gfx"}) {
        const auto layer = Layer(data, picture);
        EXPECT_TRUE(std::any_of(captures.begin(), captures.end(), [&](const auto& c) { return Shows(c, layer); }))
            << picture << " never showed in " << captures.size() << " captures";
    }
}

} // namespace
