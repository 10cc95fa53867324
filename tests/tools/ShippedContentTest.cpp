// The free content the build writes into data/, loaded through the game's own readers.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "Fixture.h"
#include "platform/Heap.h"
#include "platform/Memory.h"
#include "video/Pictures.h"
#include "video/Sprites.h"

namespace {

namespace fs = std::filesystem;

const fs::path DataDir = PIBBETS_DATA_DIR;

class ShippedContentTest : public ShippedDataTest {
  protected:
    void SetUp() override {
        ShippedDataTest::SetUp();
        LoadPaletteFile("Pibbets.pal", gamePalette);
    }
    static PageHandle Page() { return Video.PageTable[1]; }
    static uint8_t At(int x, int y) { return PeekByte(PageAddress(Page()) + static_cast<uint32_t>(y * 320 + x)); }
    static uint8_t Pixel(const SpriteFrame& f, int x, int y) {
        return PeekByte(f.pixels.Linear() + static_cast<uint32_t>(y * f.width + x));
    }
    // A set loaded as the game loads it, with room for one frame more than the file holds.
    static SpriteSet Load(const std::string& name, uint16_t frames, uint16_t& read) {
        SpriteSet set(frames + 1u);
        read = LoadSpriteSet(name, set);
        return set;
    }
    Palette gamePalette{};
};

struct SetCase {
    const char* file;
    uint16_t frames;
    int maxWidth, maxHeight;
};

const SetCase Sets[] = {
    {"Objects.Spr", 6, 21, 20},  {"GPibbet.Spr", 20, 11, 11}, {"NPibbet.Spr", 24, 11, 11}, {"BPibbet.Spr", 24, 11, 11},
    {"DPibbet.Spr", 24, 11, 11}, {"LPibbet.Spr", 28, 11, 11}, {"PPibbet.Spr", 24, 11, 11}, {"Font.Spr", 10, 4, 9},
    {"Menu.spr", 3, 16, 16},     {"arrows.spr", 5, 40, 9},
};

TEST_F(ShippedContentTest, EverySpriteSetHoldsItsFramesAndNoneIsEmpty) {
    for (const SetCase& c : Sets) {
        uint16_t read = 0;
        const SpriteSet set = Load(c.file, c.frames, read);
        ASSERT_EQ(read, c.frames) << c.file;
        for (uint16_t i = 0; i < read; ++i) {
            const SpriteFrame& f = set[i];
            EXPECT_TRUE(f.width >= 1 && f.width <= c.maxWidth && f.height >= 1 && f.height <= c.maxHeight)
                << c.file << " frame " << i << ": " << f.width << " x " << f.height;
            bool drawn = false;
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x) drawn |= Pixel(f, x, y) != 0;
            EXPECT_TRUE(drawn) << c.file << " frame " << i << " is empty";
        }
    }
}

TEST_F(ShippedContentTest, CreatureFramesAreTheBoxAndCounterDigitsAreOpaque) {
    for (const char* file :
         {"GPibbet.Spr", "PPibbet.Spr", "BPibbet.Spr", "DPibbet.Spr", "LPibbet.Spr", "NPibbet.Spr"}) {
        uint16_t read = 0;
        const SpriteSet set = Load(file, 28, read);
        for (uint16_t i = 0; i < read; ++i) EXPECT_TRUE(set[i].width == 11 && set[i].height == 11) << file;
    }
    uint16_t read = 0;
    const SpriteSet digits = Load("Font.Spr", 10, read);
    for (uint16_t d = 0; d < read; ++d)
        for (int y = 0; y < digits[d].height; ++y)
            for (int x = 0; x < digits[d].width; ++x)
                EXPECT_NE(Pixel(digits[d], x, y), 0) << "digit " << d << " is drawn opaque on the strip";
}

// The shapes must do what the actions expect of them at the creature's box.
TEST_F(ShippedContentTest, ObjectShapesFitTheActionsThatUseThem) {
    uint16_t read = 0;
    const SpriteSet o = Load("Objects.Spr", 6, read);
    ASSERT_EQ(read, 6);
    // The crater is drawn at (x - 5, y - 2): it must open the ground probe at (x + 5, y + 11).
    EXPECT_NE(Pixel(o[0], 10, 13), 0);
    // Tunnels at (x, y) are a creature high and clear its front probe at row y + 5.
    EXPECT_EQ(o[1].height, 11);
    EXPECT_EQ(o[2].height, 11);
    EXPECT_NE(Pixel(o[1], 10, 5), 0);
    EXPECT_NE(Pixel(o[2], 0, 5), 0);
    // The dig, at (x, y + 10) or (x + 1, y + 10), is as wide as a creature and opens its centre.
    EXPECT_EQ(o[3].width, 11);
    EXPECT_NE(Pixel(o[3], 5, 1), 0);
    // A bridge piece covers the centre column the builder steps up on (x + 5 right, x + 6 left).
    EXPECT_NE(Pixel(o[4], 5, 0), 0);
    EXPECT_NE(Pixel(o[5], 6, 0), 0);
}

struct PictureCase {
    const char* file;
    bool overlaid; // laid over another picture: its surround is colour 0
};

const PictureCase Pictures[] = {
    {"BackMenu.gfx", false}, {"MainMenu.gfx", true},  {"HelpMenu.gfx", true},  {"keuze.gfx", true},
    {"story.gfx", true},     {"Thegame.gfx", true},   {"Thegame1.gfx", false}, {"Thegame2.gfx", false},
    {"controls.gfx", true},  {"bewaard.gfx", true},   {"Quit.gfx", true},      {"Pause.gfx", true},
    {"TimeOver.gfx", true},  {"Whoops.gfx", true},    {"Wat.gfx", true},       {"Jammer.gfx", true},
    {"SpelUit.gfx", true},   {"endFrame.gfx", false}, {"nocopy.gfx", false},   {"rozu.gfx", false},
    {"BGround1.gfx", false}, {"BGround2.gfx", false}, {"BGround3.gfx", false},
};

TEST_F(ShippedContentTest, EveryPictureFillsTheScreenInTheGamePalette) {
    for (const PictureCase& c : Pictures) {
        FillPage(0xEE, Page());
        Palette palette{};
        LoadPicture(0, 0, c.file, palette, Page());
        // Some screens are shown in their own palette: it must be the game's.
        EXPECT_EQ(palette, gamePalette) << c.file;
        std::set<uint8_t> colours;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) colours.insert(At(x, y));
        EXPECT_GE(colours.size(), 8u) << c.file << " is blank or nearly one colour";
        int surround = 0;
        for (int x = 0; x < 320; ++x) surround += (At(x, 0) == 0) + (At(x, 199) == 0);
        for (int y = 0; y < 200; ++y) surround += (At(0, y) == 0) + (At(319, y) == 0);
        if (c.overlaid) { EXPECT_EQ(surround, 2 * 320 + 2 * 200) << c.file << " lacks its transparent surround"; }
        const std::vector<uint8_t> file = ReadBytes(DataDir / c.file);
        ASSERT_GE(file.size(), 128u + 769u) << c.file;
        EXPECT_EQ(std::vector<uint8_t>(file.begin() + 4, file.begin() + 12),
                  std::vector<uint8_t>({0, 0, 0, 0, 319 & 0xFF, 319 >> 8, 199, 0}))
            << c.file << " is not a whole screen";
    }
}

TEST_F(ShippedContentTest, ThePaletteStartsBlackAndTheSoundCardSettingsAreTheVirtualCards) {
    EXPECT_EQ(gamePalette[0] | gamePalette[1] | gamePalette[2], 0);
    EXPECT_TRUE(std::all_of(gamePalette.begin(), gamePalette.end(), [](uint8_t v) { return v < 64; }));
    EXPECT_GT(gamePalette[15 * 3] + gamePalette[15 * 3 + 1] + gamePalette[15 * 3 + 2], 30) << "bridge planks show";
    std::ifstream config(DataDir / "sound.cfg");
    int port = 0, line = 0, dma = 0;
    config >> port >> line >> dma;
    EXPECT_EQ(std::vector<int>({port, line, dma}), std::vector<int>({2, 5, 1}));
}

uint32_t FileSize(const std::string& name) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(DataDir, ec)) {
        std::string a = entry.path().filename().string(), b = name;
        auto lower = [](std::string s) {
            for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            return s;
        };
        if (lower(a) == lower(b)) return static_cast<uint32_t>(entry.file_size());
    }
    return 0;
}

// The five pages, every sprite set, the nine effects and the largest music module at once.
TEST_F(ShippedContentTest, TheContentFitsTheDefaultHeapWithRoomToSpare) {
    std::vector<SpriteSet> sets;
    for (const SetCase& c : Sets) {
        uint16_t read = 0;
        sets.push_back(Load(c.file, c.frames, read));
    }
    uint32_t sounds = 0, music = 0;
    for (const char* s : {"Splat1.gld", "Splash4.gld", "Yahoo.gld", "Land1.gld", "Boom.gld", "Bridge1.gld", "auw.gld",
                          "Space.gld", "Tick.gld"})
        sounds += FileSize(s);
    for (const char* m : {"Music1.mus", "Music2.mus", "Music3.mus", "Music4.mus", "Music5.mus"})
        music = std::max(music, FileSize(m));
    const uint32_t spare = 64 * 1024;
    EXPECT_GE(MemAvail(), sounds + music + spare)
        << "free after pages and sprites: " << MemAvail() << ", sounds " << sounds << ", music " << music;
}

} // namespace
