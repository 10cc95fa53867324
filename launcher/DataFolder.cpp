#include "launcher/DataFolder.h"

#include "launcher/DataCheck.h"
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cassert>
#include <string_view>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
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

std::vector<fs::path> OriginalDataDirs() { return {DefaultSaveDir() / "original", "/usr/share/games/pibbets"}; }

namespace {

// A folder counts as the game's data when it holds the palette, which every screen needs.
bool HoldsGameData(const fs::path& dir) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec))
        if (Lower(entry.path().filename().string()) == "pibbets.pal" && entry.is_regular_file(ec)) return true;
    return false;
}

// What the program brings along: `inBuild` beside it in a build folder, `underShare` in the
// share folder of the prefix it was installed to.
std::vector<fs::path> BesideProgram(const fs::path& inBuild, const fs::path& underShare) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return {exe.parent_path() / inBuild, exe.parent_path().parent_path() / "share" / underShare};
}

} // namespace

// The original data where a player or a distribution keeps it, else the built-in content:
// beside the program in a build folder, or under the prefix it was installed to.
fs::path DefaultDataDir() {
    for (const fs::path& dir : OriginalDataDirs())
        if (HoldsGameData(dir)) return dir;
    std::vector<fs::path> candidates = BesideProgram("data", fs::path("pibbets") / "data");
    candidates.emplace_back(PIBBETS_INSTALL_DATA_DIR);
    std::error_code ec;
    for (const fs::path& dir : candidates)
        if (fs::is_directory(dir, ec)) return dir;
    return candidates.front();
}

fs::path IconFile(int sizePx) {
    const std::string size = std::to_string(sizePx) + "x" + std::to_string(sizePx);
    std::error_code ec;
    for (const fs::path& dir : BesideProgram("icons", fs::path("icons") / "hicolor"))
        if (const fs::path file = dir / size / "apps" / "pibbets.png"; fs::is_regular_file(file, ec)) return file;
    return {};
}

fs::path DefaultSaveDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "pibbets";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "pibbets";
    return fs::path(".pibbets");
}

// Only the files the game opens count, so that an unrelated file in the folder, however
// large, neither changes nor slows it; one above the game's bound counts by its size.
std::string DataFingerprint(const fs::path& dir) {
    std::map<std::string, fs::path> present; // lower-cased names
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec)) present.emplace(Lower(entry.path().filename().string()), entry.path());
    std::vector<std::string> names;
    for (const std::string& name : GameFileNames()) names.push_back(Lower(name));
    std::sort(names.begin(), names.end());
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const std::string& name : names) {
        const auto file = present.find(name);
        if (file == present.end()) continue;
        Mix(hash, name.data(), name.size() + 1);
        const uintmax_t size = fs::file_size(file->second, ec);
        if (ec || size > MaxFileBytes) {
            Mix(hash, &size, sizeof size);
            continue;
        }
        std::ifstream in(file->second, std::ios::binary);
        char buffer[65536];
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) Mix(hash, buffer, static_cast<size_t>(in.gcount()));
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The folder stays locked by its maker for as long as it lives: the kernel lets go of the lock
// however the process ends, so a folder found unlocked was left by a run that is gone. One
// taken for stale in the moment between its making and its locking is made again.
std::shared_ptr<const TemporaryFolder> TemporaryFolder::Make(const std::string& prefix) {
    std::error_code ec;
    const fs::path system = fs::temp_directory_path(ec);
    if (ec) return nullptr;
    assert(std::find(std::begin(TemporaryKinds), std::end(TemporaryKinds), std::string_view(prefix)) !=
           std::end(TemporaryKinds));
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string pattern = (system / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) return nullptr;
        auto folder = std::make_shared<TemporaryFolder>(pattern);
        folder->lockFd = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Only a clean-up holding it says it was taken; where locks are not had, none is needed.
        const bool taken = folder->lockFd >= 0 && flock(folder->lockFd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (!taken && fs::is_directory(pattern, ec)) return folder;
    }
    return nullptr;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
    if (lockFd >= 0) close(lockFd);
}

int RemoveStaleTemporaryFolders() {
    std::error_code ec;
    const fs::path system = fs::temp_directory_path(ec);
    if (ec) return 0;
    int removed = 0;
    for (fs::directory_iterator it(system, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool ours = std::any_of(std::begin(TemporaryKinds), std::end(TemporaryKinds), [&](const char* kind) {
            const std::string prefix = std::string(kind) + "-";
            return name.size() == prefix.size() + 6 && name.rfind(prefix, 0) == 0;
        });
        if (!ours || it->is_symlink(ec) || !it->is_directory(ec)) continue;
        const int fd = open(it->path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code removeError;
            removed += fs::remove_all(it->path(), removeError) > 0;
        }
        close(fd);
    }
    return removed;
}
