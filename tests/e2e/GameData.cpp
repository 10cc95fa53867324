/*
 * Builds small game folders and replay files for end-to-end runs and reads the captured screens
 * back. One set of colours ties both halves together: DacPalette lays out the colours of
 * TestColour, PcxBytes puts the same colours into its pictures, and CapturedIndex turns a captured
 * pixel back into the index that was drawn. The data has to be on disk before WriteReplay, which
 * takes a fingerprint of that folder. WriteGoldenData builds on WriteMenuData and WriteLevel and
 * then replaces one terrain file.
 */
#include "e2e/GameData.h"

#include <algorithm>
#include <array>

#include "Fixture.h"
#include "game/DataFiles.h"
#include "launcher/DataFolder.h"
#include "launcher/Png.h"

namespace fs = std::filesystem;

// The first channel holds the low six bits of the index and the second the high six, so no two
// indices share a colour: 8 gives 8, 2, 55 and 200 gives 8, 50, 55. CapturedIndex depends on this.
std::array<uint8_t, 3> TestColour(uint8_t index) {
    return {static_cast<uint8_t>(index % 64), static_cast<uint8_t>(index / 4 % 64),
            static_cast<uint8_t>(63 - index % 64)};
}

namespace {

std::vector<uint8_t> DacPalette() {
    std::vector<uint8_t> palette;
    for (int i = 0; i < 256; ++i)
        for (const uint8_t c : TestColour(static_cast<uint8_t>(i))) palette.push_back(c);
    return palette;
}

} // namespace

std::vector<uint8_t> PcxBytes(const TestPicture& p, const std::vector<uint8_t>& pixels) {
    // Given pixels win over the box, and `p` is then not used. They are read row by row, 320 to a
    // row, so the vector must hold all 64000. The box includes its right and bottom edges.
    std::vector<uint8_t> file = PcxFile([&](int x, int y) {
        if (!pixels.empty()) return pixels[static_cast<size_t>(y * 320 + x)];
        return x >= p.left && x <= p.right && y >= p.top && y <= p.bottom ? p.box : p.surround;
    });
    const std::vector<uint8_t> palette = DacPalette();
    // The palette is the last 768 bytes of a PCX file, three for each of 256 colours. It has 8-bit
    // channels, so the 6-bit DAC values move up by two: 63 is stored as 252.
    std::transform(palette.begin(), palette.end(), file.end() - 768,
                   [](uint8_t c) { return static_cast<uint8_t>(c << 2); });
    return file;
}

std::vector<uint8_t> GldBytes(uint32_t bytes, uint8_t timeConstant) {
    const std::string id = "Creative Voice File\x1a";
    std::vector<uint8_t> out(id.begin(), id.end());
    // The header is 26 bytes, the 20 of the id and these six; the first two give that size, low
    // byte first, as the place where the blocks begin.
    out.insert(out.end(), {26, 0, 0x0A, 0x01, 0x29, 0x11});
    // The block length also counts the time constant and the zero after it, hence the 2. It is
    // written in three bytes, low first: 10000 samples give 10002, or 12 27 00 in hex.
    const uint32_t length = bytes + 2;
    out.insert(out.end(), {1, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                           static_cast<uint8_t>(length >> 16), timeConstant, 0});
    for (uint32_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(128 + (i % 16) * 4));
    // A block of type 0 ends the file.
    out.push_back(0);
    return out;
}

void WriteMenuData(const fs::path& dir) {
    using namespace TestColours;
    fs::create_directories(dir);
    WriteBytes(dir / "Pibbets.pal", DacPalette());
    const std::string card = "2 5 1\n"; // the card at 0x220, line 5, DMA channel 1
    WriteBytes(dir / "sound.cfg", std::vector<uint8_t>(card.begin(), card.end()));
    // Pictures that leave out the last four numbers get the default box, which contains (150, 30).
    // The saved and quit questions have theirs lower down, around (150, 185), so a test must look
    // at the right point for its screen.
    const std::vector<TestPicture> pictures{{"nocopy.gfx", Notice, Notice},
                                            {"rozu.gfx", Rozu, Rozu},
                                            {"BackMenu.gfx", BackMenu, BackMenu},
                                            {"MainMenu.gfx", 0, MainMenu},
                                            {"keuze.gfx", 0, Difficulty},
                                            {"HelpMenu.gfx", 0, HelpMenu},
                                            {"story.gfx", 0, Story},
                                            {"Thegame.gfx", 0, TheGame},
                                            {"Thegame1.gfx", TheGame1, TheGame1},
                                            {"Thegame2.gfx", TheGame2, TheGame2},
                                            {"controls.gfx", 0, Controls},
                                            {"bewaard.gfx", 0, Saved, 120, 180, 200, 190},
                                            {"Quit.gfx", 0, Quit, 120, 180, 200, 190}};
    for (const TestPicture& p : pictures) WriteBytes(dir / p.name, PcxBytes(p));
    const std::vector<std::pair<const char*, int>> sets{{"Objects.Spr", 6},  {"GPibbet.Spr", 20}, {"NPibbet.Spr", 24},
                                                        {"BPibbet.Spr", 24}, {"DPibbet.Spr", 24}, {"LPibbet.Spr", 28},
                                                        {"PPibbet.Spr", 24}, {"Font.Spr", 10},    {"arrows.spr", 5}};
    for (const auto& [name, count] : sets)
        WriteBytes(dir / name, SprFile(std::vector<SprFrame>(static_cast<size_t>(count), SprFrame{2, 2, 50})));
    // Written apart from the other sets because its frames need colours of their own: the cursor
    // is found on a capture by its colour.
    WriteBytes(dir / "Menu.spr", SprFile({{6, 6, Cursor}, {4, 4, MarkOn}, {4, 4, MarkOff}}));
}

void WriteLevel(const fs::path& dir, int level, uint8_t seconds) {
    using namespace TestColours;
    WriteBytes(dir / "BGround1.gfx", PcxBytes({"", Background, Background}));
    // Two digits in the name: level 3 gives Level03.gfx and Blevel03.gfx.
    const std::string nn = (level < 10 ? "0" : "") + std::to_string(level);
    WriteBytes(dir / ("Level" + nn + ".gfx"), PcxBytes({"", 0, Scenery, 0, 150, 319, 199}));
    std::vector<uint8_t> terrain(320 * 200, 0);
    // The rock begins at row 150, the same row as the top of the scenery box, so what is seen and
    // what is solid agree.
    for (size_t i = 150 * 320; i < terrain.size(); ++i) terrain[i] = 9; // rock
    // The top left pixel carries the level's clock, not terrain.
    terrain[0] = seconds;
    terrain[140 * 320 + 100] = 15; // the Leader's start
    WriteBytes(dir / ("Blevel" + nn + ".gfx"), PcxBytes({}, terrain));
}

void WriteReplay(const fs::path& path, const fs::path& data, const std::vector<KeyStroke>& keys,
                 const ReplayStart& start) {
    Replay r;
    // Taken from the folder as it is now, so write or change the data before this call.
    r.dataFingerprint = DataFingerprint(data);
    r.params = start.params;
    r.files = start.files;
    if (!start.soundCard) {
        // A machine without a card, and a set-up that says so: detection is not even tried.
        r.soundCard = ReplaySoundCard{false};
        const std::string none = "0 0 0\n";
        r.files.push_back({"sound.cfg", std::vector<uint8_t>(none.begin(), none.end())});
    }
    double last = 0;
    for (const KeyStroke& k : keys) {
        const auto at = static_cast<int64_t>(k.atSeconds * 1e6);
        r.keys.push_back({at, k.scan});
        // A release is the press code with the top bit set: 1C becomes 9C.
        r.keys.push_back({at + 60000, static_cast<uint8_t>(k.scan | 0x80)});
        last = std::max(last, k.atSeconds);
    }
    // Strokes may overlap: with presses at 1.00 and 1.03 s the first release, at 1.06, belongs
    // after the second press.
    std::sort(r.keys.begin(), r.keys.end(), [](const ReplayKey& a, const ReplayKey& b) { return a.timeUs < b.timeUs; });
    r.endUs = static_cast<int64_t>((last + 1) * 1e6);
    const std::string text = FormatReplay(r);
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

int CapturedIndex(const std::vector<uint8_t>& rgb, int x, int y) {
    const size_t at = static_cast<size_t>(y * 320 + x) * 3;
    for (int i = 0; i < 256; ++i) {
        const auto c = TestColour(static_cast<uint8_t>(i));
        bool same = true;
        // Captures have full 8-bit channels: the top two bits of the DAC value are repeated at the
        // bottom, so 63 becomes 255 here although the picture file stores 252.
        for (int k = 0; k < 3; ++k) same = same && rgb[at + k] == static_cast<uint8_t>((c[k] << 2) | (c[k] >> 4));
        if (same) return i;
    }
    return -1;
}

std::vector<Capture> ReadCaptures(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
    // Names are sorted as text, which is time order as long as their digits have equal width.
    std::sort(files.begin(), files.end());
    std::vector<Capture> captures;
    for (const fs::path& f : files) {
        Capture c;
        // Skips one leading character; the rest of the name is the time in microseconds. A name
        // without digits there makes stoll throw.
        c.timeUs = std::stoll(f.stem().string().substr(1));
        int w = 0, h = 0;
        // A picture that cannot be read or has another size is left out, so callers check the
        // count before they index the result.
        if (ReadPng(f.string(), w, h, c.rgb) && w == 320 && h == 200) captures.push_back(std::move(c));
    }
    return captures;
}

void WriteGoldenData(const std::filesystem::path& dir) {
    WriteMenuData(dir);
    WriteLevel(dir, 1, 5);
    WriteLevel(dir, 2, 5);
    std::vector<uint8_t> terrain(320 * 200, 0);
    for (size_t i = 150 * 320; i < terrain.size(); ++i) terrain[i] = 9; // rock
    for (size_t x = 130; x < 140; ++x) terrain[150 * 320 + x] = 1;      // the exit
    terrain[0] = 5;
    terrain[140 * 320 + 100] = 15; // the Leader's start
    // Has to follow WriteLevel for level 1, which writes the same file without an exit. The exit
    // takes columns 130 to 139 of the top rock row, 30 to the right of the start at column 100.
    WriteBytes(dir / "Blevel01.gfx", PcxBytes({}, terrain));
}
