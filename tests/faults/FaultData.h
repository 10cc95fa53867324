// A small but whole data folder for the runs of the fault tests, and what every run of
// the program must leave behind whatever went wrong.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/Program.h"

enum class Damage { Missing, Empty, CutShort, Random };
inline constexpr Damage Damages[] = {Damage::Missing, Damage::Empty, Damage::CutShort, Damage::Random};
const char* DamageName(Damage damage);
// What a file holds once damaged (empty when it goes missing); random bytes come from `seed`.
std::vector<uint8_t> Damaged(std::vector<uint8_t> bytes, Damage damage, unsigned seed);

// A replay that starts at `level` and walks through its screens: select, act, pause and go
// on, leave.
std::string LevelReplay(int level);

// Palette, sprite sets, sound.cfg and level 1's pictures; its clock allows `seconds`.
void WriteFaultData(const std::filesystem::path& dir, int seconds);
std::vector<std::string> DataFileNames(const std::filesystem::path& dir);

// The run ended by itself or as a closed window: exit 0 or a reported run-time error,
// never a signal; the settings written at most once, whole, and no temporary file left.
void ExpectCleanEnd(const ProgramRun& run, const std::filesystem::path& events, const std::filesystem::path& save);
