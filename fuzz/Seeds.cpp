// Writes each target's seed corpus: small hand-made cases, and every file of a built data
// folder handed to the target that reads its kind.
//   pibbets_fuzz_seeds OUT_DIR [DATA_DIR]
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "FuzzRig.h"
#include "fli/FliWriter.h"
#include "game/DataFiles.h"

namespace fs = std::filesystem;

namespace {

using Corpus = std::map<std::string, std::vector<Bytes>>;

// Adds no closing NUL; a format that needs one gets it from the caller, as Module does after its
// title.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Command-line arguments as the target takes them: separated by NUL bytes.
Bytes Args(std::initializer_list<std::string> args) {
    Bytes all;
    for (const std::string& a : args) {
        // The separator goes in once something is stored, so none stands at the front or the end.
        if (!all.empty()) all.push_back(0);
        all.insert(all.end(), a.begin(), a.end());
    }
    return all;
}

// Joins the pieces with no lengths between them, unlike JoinParts, so it suits the inside of a
// file rather than a target's input.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The three length bytes, low byte first, count the body without this four-byte head: a body of
// 602 bytes gives 5A 02 00.
Bytes Block(uint8_t type, const Bytes& body) {
    const auto n = static_cast<uint32_t>(body.size());
    return Cat({{type, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16)}, body});
}

Bytes SampleFile(const Bytes& stream) { return Cat({Bytes(26, 0), stream, {0}}); }

// A 320 x 200 terrain map: the clock's seconds, a Leader's start marker over a floor with an exit.
Bytes TerrainMap(uint8_t seconds) {
    return PcxFile([=](int x, int y) -> uint8_t {
        if (x == 0 && y == 0) return seconds;
        if (x == 100 && y == 100) return 15;
        if (x == 140 && y == 60) return 16;
        // The first test that matches decides the pixel. This strip fills rows 101 to 103, between
        // the marker at row 100 and the full-width row of 9s at 104.
        if (x >= 90 && x <= 110 && y > 100 && y < 104) return 1;
        return y == 104 || y == 150 ? 9 : 0;
    });
}

// A small module: one instrument, two patterns of notes and effects, an order list that jumps back.
Bytes Module(uint8_t flags) {
    // The file grows from front to back, and later offsets are taken from its current size, so the
    // order of these steps is the layout. Without the 0x80 flag the head is 18 bytes; with it, a
    // NUL-terminated text adds five more.
    Bytes m = Cat({{0x52, 0x41, 0x44, 0x20}, Bytes(12, ' '), {0x10, flags}});
    if (flags & 0x80) m = Cat({m, Text("tune"), {0}});
    m = Cat({m, {1, 0x01, 0x02, 0x8A, 0x04, 0xF5, 0xF6, 0x17, 0x18, 0x09, 0x01, 0x02, 0}, {3, 0, 1, 0x80}});
    // Room for two 16-bit offsets is set aside before the patterns' places are known. With flags
    // 0x03 the table starts at 35, so the patterns land at 39 and 52.
    const size_t table = m.size();
    m.resize(table + 4);
    const Bytes patterns[2] = {{0x00, 0x00, 0x41, 0x10, 0x82, 0x35, 0x13, 0x05, 0x84, 0x80, 0x4C, 0x1A, 0x08},
                               {0x80, 0x81, 0x2A, 0x13, 0x02}};
    for (size_t n = 0; n < 2; ++n) {
        // The offset must be stored before the pattern is appended, while the size is still the
        // pattern's start.
        m[table + 2 * n] = static_cast<uint8_t>(m.size());
        m[table + 2 * n + 1] = static_cast<uint8_t>(m.size() >> 8);
        m = Cat({m, patterns[n]});
    }
    return m;
}

Bytes Animation() {
    std::vector<FliFrame> frames(3);
    for (size_t f = 0; f < frames.size(); ++f) {
        // The row number shifted by nine per frame, so successive frames differ: row 60 is 60,
        // then 5, then 14.
        for (size_t i = 0; i < FliPixels; ++i) frames[f].pixels[i] = static_cast<uint8_t>((i / 320 + f * 9) & 0x3F);
        frames[f].palette.fill(static_cast<uint8_t>(f * 20));
    }
    return EncodeFli(frames, 5);
}

// The keys are the names of the target folders main makes, and a seed must have the layout its
// target reads. Sound files stand beside cut, empty and overlong ones, so that a fuzzer starts
// close to the error paths too.
void HandMade(Corpus& c) {
    const Bytes fli = Animation();
    // The target reads the first part as three bytes and a 16-bit word: 1, 3, 2 and 20 in the
    // second seed. It pads a sixth byte with 0, which leaves the file's own speed unchanged.
    c["animation"] = {JoinParts({{0, 0, 0, 0, 0}, fli}), JoinParts({{1, 3, 2, 20, 0}, fli}),
                      JoinParts({{0, 0, 0, 0, 0}, Bytes(fli.begin(), fli.begin() + 700)})};
    // Neighbours on a row differ in their lowest bit, so the run-length coding finds no runs here.
    const Bytes pcx = PcxFile([](int x, int y) { return static_cast<uint8_t>((x ^ y) & 0xFF); }, 200);
    // The last cut keeps 128 bytes, the length of a PCX header, so no pixel data follows.
    c["picture"] = {JoinParts({{0, 0, 0, 0, 0}, pcx}), JoinParts({{0xF0, 0xFF, 100, 0, 1}, pcx}),
                    JoinParts({{10, 0, 0xF6, 0xFF, 0}, Bytes(pcx.begin(), pcx.begin() + 900)}),
                    JoinParts({{0, 0, 0, 0, 0}, Bytes(pcx.begin(), pcx.begin() + 128)})};
    // A full palette is 768 bytes, three for each of 256 colours; the others are short, empty and
    // too long.
    c["palette"] = {Bytes(768, 63), Bytes(10, 1), Bytes(), Bytes(800, 7)};
    c["sprites"] = {
        JoinParts({{5, 0, 0, 20, 0, 9, 0, 0, 0, 0, 0x10, 200, 7, 1}, SprFile({{11, 11, 3}, {5, 4, 9}, {1, 1, 0}})}),
        JoinParts({{2, 0xFA, 0xFF, 0xF0, 0, 3, 0xFF, 0, 0, 0, 0, 9, 2, 0}, SprFile({{40, 30, 5}})}),
        JoinParts({{0}, {3, 0, 3, 0, 0, 0xFF, 0xFF, 1, 2}})};
    const Bytes tone(600, 0x90);
    // The last seed, at 20 bytes, is shorter than the 26-byte header SampleFile lays down.
    c["sample"] = {
        SampleFile(Block(1, Cat({{166, 0}, tone}))),
        SampleFile(Cat({Block(6, {2, 0}), Block(1, Cat({{166, 1}, tone})), Block(3, {0xE7, 0x03, 166}), Block(7, {})})),
        SampleFile(Cat({Block(1, Cat({{200, 2}, tone})), Block(2, tone), Block(5, Text("hi\0"))})),
        SampleFile(Block(9, Cat({{0x40, 0x1F, 0, 0, 8, 1, 0, 0, 0, 0, 0, 0}, tone}))), Bytes(20, 0)};
    c["soundcfg"] = {Text("2 5 1\r\n"), Text("1 7 3"), Text("2 5 0\r\n"), Text("-9 99 1"), Text("x"), Text("")};
    // The lengths run from none to one byte too many. An empty file leaves both settings at 1, and
    // {0} turns off the sound alone. In the last seed both bytes are non-zero, which WriteSettings
    // would store as 1.
    c["settings"] = {{}, {0}, {0, 1}, {1, 0, 7}, {0xFF, 0x80}};
    c["settingsfile"] = {Text("# mine\ndata /usr/share/pibbets\nscale 3\nfullscreen off\n"),
                         Text("--sound-card 240,7,3\naspect on\nvsync off # late\nkeep-running\n"),
                         Text("sound-card none\r\nsave-dir /tmp/a#b\n\tscale\nheadless\n"), Text("")};
    const Bytes module = Module(0x03);
    // The cut at 30 bytes loses the instrument's closing 0, and the cut at 18 ends right after the
    // flags.
    c["music"] = {module, Module(0xC1), Bytes(module.begin(), module.begin() + 30),
                  Bytes(module.begin(), module.begin() + 18)};
    c["savedgame"] = {{}, {1}, {2, 25}, {0, 3, 9}};
    // In the key lines a release is the press code plus 0x80, as in 1c and 9c.
    c["replay"] = {Text("pibbets-replay 1\ntime-of-day 10:00:00\nparams\nfile Settings.Set 0101\n"
                        "k 3000000 1c\nk 3100000 9c\nk 3500000 01\nk 3600000 81\nend 4000000\n"),
                   Text("pibbets-replay 1\ndata 3f2a\nsound-card none\nparams PurpleKettle\nfile SAVEFILE.DAT -\n"
                        "level 3 2\nend 500000\n"),
                   Text("pibbets-replay 1\nsound-card 220,5,1\nfile sound.cfg 32203520310d0a\nend 10\n")};
    c["cmdline"] = {Args({"--headless", "--run-for", "5"}), Args({"--level", "3", "--difficulty", "2"}),
                    Args({"--sound-card", "220,5,1", "--", "PurpleKettle"}),
                    Args({"--capture-at", "1,2.5", "--time-of-day", "13:45:10"}), Args({"--help"})};
    // The lowest bit of the first byte chooses the game's handler; after it come pairs of a wait
    // in quarter milliseconds and a scan code. The first seed sends 39 after 2.5 ms and its
    // release B9 another 2.5 ms later.
    c["keyboard"] = {{1, 10, 0x39, 10, 0xB9, 5, 0x1D, 3, 0x38, 3, 0x01, 8, 0x81, 1, 0x9D, 1, 0xB8},
                     {0, 4, 0x1E, 4, 0x9E, 4, 0xE0, 0, 0x48, 4, 0xE0, 0, 0xC8, 2, 0x2A, 2, 0xAA},
                     {1, 1, 0x44, 1, 0xC4, 1, 0x3B, 9, 0xBB, 1, 0xE1, 0, 0x1D, 0, 0x45}};
    const Bytes picture = PcxFile([](int x, int y) { return y == 104 && x > 80 && x < 120 ? uint8_t{9} : uint8_t{0}; });
    // The parts are level and difficulty, keys, terrain map and picture. The target takes the
    // level modulo 25 and adds 1, so 24 plays level 25. Key waits count 4 ms each, so 50 is 200
    // ms. The last seed has an empty picture.
    c["level"] = {JoinParts({{0, 2}, {50, 0x39, 20, 0xB9, 10, 0x1D, 200, 0x9D}, TerrainMap(3), picture}),
                  JoinParts({{4, 0}, {10, 0x4D, 250, 0xCD, 5, 0x39, 5, 0xB9, 5, 0x4B}, TerrainMap(17), picture}),
                  JoinParts({{24, 1}, {30, 0x44, 30, 0xC4}, TerrainMap(200), {}})};
}

std::string Lower(std::string s) {
    // tolower is undefined for negative values, which a plain char may hold for bytes from 0x80
    // up.
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// A file that cannot be opened gives empty bytes, so a terrain map without its picture still makes
// a seed.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A built data folder's files, each to the target that reads its kind.
void FromContent(Corpus& c, const fs::path& dir) {
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception, and the hand-made seeds are still written.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file(ec)) continue; // the language folders
        const std::string name = Lower(entry.path().filename().string());
        const Bytes bytes = ReadFile(entry.path());
        const std::string ext =
            entry.path().extension().string().empty() ? "" : Lower(entry.path().extension().string());
        if (ext == ".gfx") c["picture"].push_back(JoinParts({{0, 0, 0, 0, 0}, bytes}));
        if (ext == ".pal") c["palette"].push_back(bytes);
        if (ext == ".spr") c["sprites"].push_back(JoinParts({{39, 0, 0, 100, 0, 9, 0xFF, 0, 0, 0, 0, 9, 1}, bytes}));
        if (ext == ".gld") c["sample"].push_back(bytes);
        if (ext == ".mus") c["music"].push_back(bytes);
        // The tests are not exclusive: this file also went to the picture target above.
        if (name == "achtbaan.gfx") c["animation"].push_back(JoinParts({{0, 0, 0, 0, 0}, bytes}));
        if (name == "sound.cfg") c["soundcfg"].push_back(bytes);
        if (name.rfind("blevel", 0) == 0 && ext == ".gfx") {
            // Dropping the first letter turns the terrain map's name into its picture's. It is cut
            // from the name as spelled on disk, not the lower-case copy, for file systems that
            // heed case.
            const fs::path picture = dir / entry.path().filename().string().substr(1);
            // atoi stops at the first non-digit, so one- and two-digit numbers both work:
            // blevel7.gfx gives "7." and thus 7, stored as 6 because the target adds 1.
            const int level = std::atoi(name.substr(6, 2).c_str());
            c["level"].push_back(JoinParts({{static_cast<uint8_t>(level - 1), 2}, {}, bytes, ReadFile(picture)}));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pibbets_fuzz_seeds OUT_DIR [DATA_DIR]\n");
        return 64;
    }
    Corpus corpus;
    HandMade(corpus);
    if (argc > 2) FromContent(corpus, argv[2]);
    for (const auto& [target, seeds] : corpus) {
        const fs::path dir = fs::path(argv[1]) / target;
        fs::create_directories(dir);
        // Numbers restart at 0 in each target's folder, hand-made seeds first. A second run
        // overwrites the same names but does not remove higher numbers left from a larger corpus.
        for (size_t i = 0; i < seeds.size(); ++i) WriteRigFile(dir / ("seed-" + std::to_string(i)), seeds[i]);
    }
    return 0;
}
