/*
 * Gives the fuzz targets a private place for files and the byte handling they share. A target that
 * plays on files calls FreshMachine, writes what the game will open, then runs the game through
 * RunGuarded. That order matters, because FreshMachine empties the folders and anything written
 * there earlier is lost.
 */
#include "FuzzRig.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "launcher/Launch.h"
#include "platform/Runtime.h"
#include "platform/StartState.h"

namespace fs = std::filesystem;

const fs::path& RigFolder() {
    static const fs::path folder = [] {
        // Linux keeps /dev/shm in memory, which spares the disk. The process number in the name
        // keeps fuzzers running side by side apart.
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path dir = base / ("pibbets-fuzz-" + std::to_string(getpid()));
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "save");
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(RigFolder(), ec);
        });
        return dir;
    }();
    return folder;
}

MachineSettings RigSettings() {
    MachineSettings s;
    s.dataDir = RigFolder() / "data";
    s.saveDir = RigFolder() / "save";
    return s;
}

// Deletes the folders the settings name, so a folder that must outlive one input may not be passed
// here; the level target switches to its own data folder afterwards.
void FreshMachine(const MachineSettings& settings) {
    for (const fs::path& dir : {settings.dataDir, settings.saveDir}) {
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
    }
    ResetMachine(settings);
    ResetProgramState();
}

void WriteRigFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadRigFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

int RunGuarded(void (*program)()) { return RunProgram(program); }

// With a count of 2, the bytes 2 0 0 7 8 9 give the parts 7 8 and 9.
std::vector<Bytes> SplitParts(const uint8_t* data, size_t size, size_t count) {
    std::vector<Bytes> parts(count);
    size_t at = 0;
    for (size_t i = 0; i < count && at < size; ++i) {
        size_t length = size - at;
        // Fewer than three bytes cannot hold a length, so the part takes them as they are and
        // later parts stay empty.
        if (i + 1 < count && size - at >= 3) {
            length = data[at] | (size_t{data[at + 1]} << 8) | (size_t{data[at + 2]} << 16);
            at += 3;
            length = std::min(length, size - at);
        }
        parts[i].assign(data + at, data + at + length);
        at += length;
    }
    return parts;
}

// Undoes SplitParts when the count is the same. A part before the last must stay below 2^24 bytes,
// the most its length field can hold.
Bytes JoinParts(const std::vector<Bytes>& parts) {
    Bytes all;
    for (size_t i = 0; i < parts.size(); ++i) {
        const size_t n = parts[i].size();
        if (i + 1 < parts.size()) {
            all.push_back(static_cast<uint8_t>(n));
            all.push_back(static_cast<uint8_t>(n >> 8));
            all.push_back(static_cast<uint8_t>(n >> 16));
        }
        all.insert(all.end(), parts[i].begin(), parts[i].end());
    }
    return all;
}

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}
