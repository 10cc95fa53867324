// Writes a small data folder whose level 1 keeps six creatures walking between two walls
// for minutes, so the headless figures have a level to play before the free levels land.
// Files already in the folder (the free content copied there first) are kept; the level's
// own two pictures and the replay are always written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/DataFiles.h"

namespace {

namespace fs = std::filesystem;

bool Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    const bool own = path.filename().string().rfind("evel01.gfx") != std::string::npos || path.extension() == ".replay";
    if (!own && fs::exists(path)) return true;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Every colour distinct, so that the pictures show what moves.
std::vector<uint8_t> Coloured(std::vector<uint8_t> pcx) {
    for (size_t i = 0; i < 768; ++i) pcx[pcx.size() - 768 + i] = static_cast<uint8_t>((i * 37 + i / 3 * 11) & 0xFF);
    return pcx;
}

std::string Hex(uint8_t byte) {
    char text[3];
    std::snprintf(text, sizeof text, "%02x", byte);
    return text;
}

constexpr int FloorY = 150;
constexpr uint8_t Rock = 9;

bool IsWall(int x, int y) { return (x < 12 || x > 307) && y > 100 && y < FloorY; }

uint8_t Terrain(int x, int y) {
    if (x == 0 && y == 0) return 250; // seconds on the clock
    for (int k = 0; k < 6; ++k)
        if (y == FloorY - 1 && x == 40 + 45 * k) return static_cast<uint8_t>(15 + k);
    return y >= FloorY || IsWall(x, y) ? Rock : uint8_t{0};
}

// Ten minutes of the group walking right and left, three seconds each way, with the card on.
std::string WalkingReplay() {
    std::string text = "pibbets-replay 1\ntime-of-day 10:00:00\nsound-card 220,5,1\nparams\nfile "
                       "Settings.Set 0101\nlevel 1 0\n";
    const uint8_t make[2] = {0x4D, 0x4B};
    for (int64_t s = 2, k = 0; s < 600; s += 3, k ^= 1) {
        const uint8_t key = make[k];
        text += "k " + std::to_string(s * 1'000'000) + " " + Hex(key) + "\n";
        text += "k " + std::to_string(s * 1'000'000 + 2'900'000) + " " + Hex(static_cast<uint8_t>(key | 0x80)) + "\n";
    }
    return text + "end 600000000\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 64;
    }
    const fs::path data = argv[1];
    fs::create_directories(data);
    bool ok = Write(data / "Pibbets.pal", std::vector<uint8_t>(768, 40));
    const char* sets[] = {"GPibbet.Spr", "PPibbet.Spr", "BPibbet.Spr", "DPibbet.Spr", "LPibbet.Spr", "NPibbet.Spr"};
    const int counts[] = {20, 24, 24, 24, 28, 24};
    for (int k = 0; k < 6; ++k)
        ok &= Write(data / sets[k], SprFile(std::vector<SprFrame>(static_cast<size_t>(counts[k]),
                                                                  {11, 11, static_cast<uint8_t>(100 + k)})));
    ok &= Write(data / "Objects.Spr", SprFile(std::vector<SprFrame>(6, {11, 11, 1})));
    ok &= Write(data / "Font.Spr", SprFile(std::vector<SprFrame>(10, {3, 5, 90})));
    ok &= Write(data / "arrows.spr", SprFile(std::vector<SprFrame>(5, {5, 4, 91})));
    ok &= Write(data / "Menu.spr", SprFile(std::vector<SprFrame>(3, {8, 8, 92})));
    ok &= Write(data / "BGround1.gfx",
                Coloured(PcxFile([](int x, int y) { return static_cast<uint8_t>((x / 8 + y / 10) % 64 + 50); })));
    ok &= Write(data / "Level01.gfx",
                Coloured(PcxFile([](int x, int y) { return Terrain(x, y) == Rock ? uint8_t{9} : uint8_t{0}; })));
    ok &= Write(data / "Blevel01.gfx", Coloured(PcxFile(Terrain)));
    const std::string replay = WalkingReplay();
    ok &= Write(data / "walk.replay", std::vector<uint8_t>(replay.begin(), replay.end()));
    if (!ok) std::fprintf(stderr, "could not write %s\n", data.c_str());
    return ok ? 0 : 1;
}
