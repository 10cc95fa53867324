// Whole files written next to their place under a name of this writer's own, flushed to disk
// and renamed over the old one: a reader, another instance or a crash sees the old file or the
// new one, never a part.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/Files.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* TemporaryMark = ".pibbets-";
constexpr const char* TemporaryEnd = ".tmp";
constexpr size_t NameKept = 32; // of the file's own name, so that a long one still fits
// A temporary this young may be one whose writer has opened but not yet locked it.
constexpr auto StaleAfter = std::chrono::seconds(10);

bool IsTemporaryName(const std::string& name) {
    return name.size() > 1 && name[0] == '.' && name.find(TemporaryMark) != std::string::npos && name.size() >= 4 &&
           name.compare(name.size() - 4, 4, TemporaryEnd) == 0;
}

std::string RandomSuffix() {
    static std::mt19937_64 draws(std::random_device{}() ^ static_cast<uint64_t>(getpid()));
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(draws()));
    return text;
}

// A new file that no one else has, locked while it is being written so that a clean-up at
// another instance's start leaves it alone. -1 when none can be made.
int CreateTemporary(const fs::path& target, fs::path& temporary) {
    const std::string name = target.filename().string().substr(0, NameKept);
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = target.parent_path() / ("." + name + TemporaryMark + RandomSuffix() + TemporaryEnd);
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            flock(fd, LOCK_EX);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// So that the rename itself outlasts a power cut.
void SyncFolder(const fs::path& folder) {
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

bool IsStale(const fs::path& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened {
    }, named{};
    bool stale = flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 &&
                 opened.st_ino == named.st_ino && opened.st_dev == named.st_dev && S_ISREG(opened.st_mode);
    if (stale) {
        const auto written = std::chrono::system_clock::from_time_t(opened.st_mtim.tv_sec);
        stale = std::chrono::system_clock::now() - written > StaleAfter;
    }
    close(fd);
    return stale;
}

} // namespace

fs::path ReplacedBy(const fs::path& path) {
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(path, ec).type();
    if (type == fs::file_type::not_found || type == fs::file_type::regular) return path;
    if (type != fs::file_type::symlink) return {};
    const fs::path target = fs::canonical(path, ec);
    return !ec && fs::is_regular_file(target, ec) ? target : fs::path{};
}

bool WriteFileAtomically(const fs::path& named, const std::vector<uint8_t>& bytes) {
    const fs::path path = ReplacedBy(named);
    if (path.empty()) return false;
    std::error_code ec;
    if (!path.parent_path().empty()) fs::create_directories(path.parent_path(), ec);
    fs::path temporary;
    const int fd = CreateTemporary(path, temporary);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes);
    ok = ok && fsync(fd) == 0;
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    close(fd); // the lock goes with it, after the rename
    if (ok) SyncFolder(path.parent_path());
    return ok;
}

// A FIFO's open waits for a reader; this wait ends at a quit signal as every other wait does.
std::FILE* OpenStream(const std::string& path, const volatile std::sig_atomic_t* quit) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISFIFO(status.st_mode)) return std::fopen(path.c_str(), "wb");
    int fd = -1;
    while ((fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO) {
        if (quit && *quit) {
            errno = EINTR;
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd < 0) return nullptr;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK); // from now on a full pipe holds the writer
    std::FILE* stream = fdopen(fd, "wb");
    if (!stream) close(fd);
    return stream;
}

int ReplaceError(const fs::path& named) {
    const fs::path path = ReplacedBy(named);
    if (path.empty()) return EINVAL;
    std::error_code ec;
    if (!path.parent_path().empty()) fs::create_directories(path.parent_path(), ec);
    fs::path temporary;
    const int fd = CreateTemporary(path, temporary);
    if (fd < 0) return errno;
    unlink(temporary.c_str());
    close(fd);
    return 0;
}

int RemoveStaleTemporaries(const fs::path& folder) {
    int removed = 0;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const fs::path& path = entry.path();
        if (IsTemporaryName(path.filename().string()) && IsStale(path) && unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}
