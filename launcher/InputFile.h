// Reading a file the player names (a replay, the settings file) without hanging on one that
// is not a plain file: a FIFO is opened without waiting for its writer, and the wait for its
// bytes ends at a quit signal.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

struct InputFile {
    std::string text;
    std::string error;        // empty when read whole; else why not, for "cannot read PATH: ..."
    bool interrupted = false; // a quit signal ended the wait
};

enum class InputKinds { RegularOnly, RegularOrPipe };

// At most maxBytes; more is an error, not a cut.
InputFile ReadInputFile(const std::filesystem::path& path, size_t maxBytes, InputKinds kinds);
