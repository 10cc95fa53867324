/*
 * Makes the input for the fault tests and judges how each run ended. A test writes or picks a data
 * folder, lists it with DataFileNames, puts the bytes from Damaged in place of one file, plays a
 * replay and passes the result to ExpectCleanEnd. Nothing here depends on chance: the same seed
 * and the same folder give the same run again.
 */
#include "faults/FaultData.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

#include "Fixture.h"
#include "game/DataFiles.h"

namespace fs = std::filesystem;

const char* DamageName(Damage damage) {
    // Indexed by the enum's value, so the order must follow Damage.
    static const char* const names[] = {"Missing", "Empty", "CutShort", "Random"};
    return names[static_cast<int>(damage)];
}

std::vector<uint8_t> Damaged(std::vector<uint8_t> bytes, Damage damage, unsigned seed) {
    switch (damage) {
    case Damage::Missing:
    case Damage::Empty: return {};
    // Rounds down: the 768-byte palette keeps 384 bytes, and a single byte leaves none.
    case Damage::CutShort: bytes.resize(bytes.size() / 2); break;
    case Damage::Random: {
        std::mt19937 random(seed);
        // Short files grow, so the 7 bytes of sound.cfg become 2000; longer ones keep their
        // length.
        bytes.resize(std::max<size_t>(bytes.size(), 2000));
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        break;
    }
    }
    return bytes;
}

// Each key is pressed and then released with the same code plus 80 hex, as in 39 and b9. Times
// must keep rising up to the end line.
std::string LevelReplay(int level) {
    return "pibbets-replay 1\ntime-of-day 10:00:00\nparams\nlevel " + std::to_string(level) +
           " 1\nk 1000000 39\nk 1100000 b9\nk 1500000 1d\nk 1600000 9d\nk 2000000 19\n"
           "k 2100000 99\nk 2500000 19\nk 2600000 99\nk 5000000 01\nk 5100000 81\nend 6000000\n";
}

void WriteFaultData(const fs::path& d, int seconds) {
    fs::create_directories(d);
    WriteBytes(d / "Pibbets.pal", std::vector<uint8_t>(768, 40));
    WriteBytes(d / "sound.cfg", {'2', ' ', '5', ' ', '1', '\r', '\n'});
    const char* sets[] = {"GPibbet.Spr", "PPibbet.Spr", "BPibbet.Spr", "DPibbet.Spr", "LPibbet.Spr", "NPibbet.Spr"};
    const size_t counts[] = {20, 24, 24, 24, 28, 24};
    for (int k = 0; k < 6; ++k)
        WriteBytes(d / sets[k], SprFile(std::vector<SprFrame>(counts[k], {11, 11, static_cast<uint8_t>(100 + k)})));
    WriteBytes(d / "Objects.Spr", SprFile(std::vector<SprFrame>(6, {11, 11, 1})));
    WriteBytes(d / "Font.Spr", SprFile(std::vector<SprFrame>(10, {3, 5, 90})));
    WriteBytes(d / "arrows.spr", SprFile(std::vector<SprFrame>(5, {5, 4, 91})));
    WriteBytes(d / "Menu.spr", SprFile(std::vector<SprFrame>(3, {8, 8, 92})));
    WriteBytes(d / "BGround1.gfx", PcxFile([](int, int y) { return static_cast<uint8_t>(y / 10 + 50); }));
    for (const char* name : {"TimeOver.gfx", "Whoops.gfx", "Pause.gfx", "endFrame.gfx"})
        WriteBytes(d / name, PcxFile([](int x, int y) {
                       return x > 100 && x < 200 && y > 80 && y < 120 ? uint8_t{7} : uint8_t{0};
                   }));
    WriteBytes(d / "Level01.gfx",
               PcxFile([](int x, int y) { return y == 104 && x > 80 && x < 120 ? uint8_t{9} : uint8_t{0}; }));
    WriteBytes(d / "Blevel01.gfx", PcxFile([=](int x, int y) -> uint8_t {
                   // The top left pixel carries the clock, so `seconds` must fit a byte: 200 stays
                   // 200, but 300 would become 44.
                   if (x == 0 && y == 0) return static_cast<uint8_t>(seconds);
                   if (x == 100 && y == 100) return 15;
                   if (x == 200 && y == 60) return 16;
                   return y == 104 || y == 150 ? 9 : 0;
               }));
}

std::vector<std::string> DataFileNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    // Directory order is unspecified, while callers derive shards and seeds from a name's
    // position.
    std::sort(names.begin(), names.end());
    return names;
}

void ExpectCleanEnd(const ProgramRun& run, const fs::path& events, const fs::path& save) {
    // A failed ASSERT leaves only this function; the caller's loop goes on to its next file.
    ASSERT_LT(run.exitCode, 128) << "ended by a signal\n" << run.err;
    const auto lines = ReadLines(events);
    ASSERT_FALSE(lines.empty());
    // Compares from "event" on, which drops the fields before it. The exit event must be the last
    // line and carry the process's own code.
    EXPECT_EQ(lines.back().substr(lines.back().find("\"event\"")),
              "\"event\":\"exit\",\"code\":" + std::to_string(run.exitCode) + "}");
    if (run.exitCode != 0) {
        // Only a run-time error may end it otherwise, and it says so.
        EXPECT_EQ(EventsOf(lines, "runtime-error").size(), 1u) << run.exitCode;
        // The code has to agree in both places: exit code 2 needs "Runtime error 2 at 0000:0000."
        // in the output.
        EXPECT_NE(run.out.find("Runtime error " + std::to_string(run.exitCode) + " at 0000:0000."), std::string::npos);
    }
    const size_t written = EventsOf(lines, "settings-written").size();
    EXPECT_LE(written, 1u);
    // A leftover .tmp file would mean that a save was begun but not completed.
    for (const auto& e : fs::directory_iterator(save))
        EXPECT_NE(e.path().extension(), ".tmp") << "half-written " << e.path();
}
