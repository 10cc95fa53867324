/*
 * Picks the data and save folders when none are given and condenses a data folder into 16 hex
 * digits. The folder choice depends on where the executable lies, on two paths fixed at build time
 * and on the environment. The fingerprint depends only on lower-cased file names and contents, so
 * the folder's location and the case of its names do not alter it.
 */
#include "launcher/DataFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// FNV-1a: the hash is the whole state, so mixing data in pieces gives the same result as mixing it
// at once.
void Mix(uint64_t& hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
}

} // namespace

fs::path DefaultDataDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    std::vector<fs::path> candidates;
    if (!ec) {
        candidates.push_back(exe.parent_path() / "data");
        candidates.push_back(exe.parent_path().parent_path() / "share" / "pibbets" / "data");
    }
    candidates.emplace_back(PIBBETS_BUILD_DATA_DIR);
    candidates.emplace_back(PIBBETS_INSTALL_DATA_DIR);
    for (const fs::path& dir : candidates)
        if (fs::is_directory(dir, ec)) return dir;
    // When no candidate exists, the caller still gets a path, though not one of an existing
    // folder.
    return candidates.front();
}

fs::path DefaultSaveDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "pibbets";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "pibbets";
    return fs::path(".pibbets");
}

std::string DataFingerprint(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec)) files.push_back(entry.path());
    // Directory iteration has no fixed order, and the hash depends on order.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return Lower(a.filename().string()) < Lower(b.filename().string());
    });
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const fs::path& file : files) {
        const std::string name = Lower(file.filename().string());
        // The extra byte is the string's closing zero, which separates the name from the contents
        // that follow.
        Mix(hash, name.data(), name.size() + 1);
        std::ifstream in(file, std::ios::binary);
        char buffer[65536];
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) Mix(hash, buffer, static_cast<size_t>(in.gcount()));
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}
