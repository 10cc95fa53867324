// What every fuzz target shares: a fresh machine per input, a private folder for the
// files a reader opens by name, and an input cut into length-prefixed parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Machine.h"

using Bytes = std::vector<uint8_t>;

// This process's data and save folders, made once and emptied by FreshMachine.
const std::filesystem::path& RigFolder();
MachineSettings RigSettings();
// A fresh machine and fresh module state on the rig's folders, both emptied.
void FreshMachine(const MachineSettings& settings = RigSettings());
void WriteRigFile(const std::filesystem::path& path, const Bytes& bytes);
Bytes ReadRigFile(const std::filesystem::path& path);
// Runs a piece of the game as the run-time does: Halt, run-time errors and a quit end it.
int RunGuarded(void (*program)());

// Parts: a 3-byte little-endian length, then that many bytes; the last part (or one whose
// length runs past the end) takes what is left. Missing parts are empty.
std::vector<Bytes> SplitParts(const uint8_t* data, size_t size, size_t count);
Bytes JoinParts(const std::vector<Bytes>& parts);

// Stops a fuzz run loudly: a broken promise of a reader is a finding like a crash.
void Require(bool condition, const char* what);
