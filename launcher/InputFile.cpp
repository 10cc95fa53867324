#include "launcher/InputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "launcher/QuitSignals.h"

namespace {

constexpr int SignalLookMs = 100; // a signal between the look and the wait is seen this late

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

std::string KindProblem(const struct stat& st, InputKinds kinds) {
    if (S_ISREG(st.st_mode)) return {};
    if (S_ISFIFO(st.st_mode) && kinds == InputKinds::RegularOrPipe) return {};
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    return kinds == InputKinds::RegularOrPipe ? "not a file or a pipe" : "not a regular file";
}

// Waits for bytes or the writer's end; false when a quit signal came first.
bool WaitReadable(int fd) {
    while (!QuitSignalled) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, SignalLookMs);
        if (ready > 0 || (ready < 0 && errno != EINTR)) return true; // an error the read will tell
    }
    return false;
}

} // namespace

InputFile ReadInputFile(const std::filesystem::path& path, size_t maxBytes, InputKinds kinds) {
    InputFile result;
    // Without O_NONBLOCK, opening a FIFO waits for a writer, through any signal.
    Descriptor d{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    struct stat st {};
    if (d.fd < 0 || fstat(d.fd, &st) != 0) {
        result.error = std::strerror(errno);
        return result;
    }
    if (result.error = KindProblem(st, kinds); !result.error.empty()) return result;
    const bool pipe = S_ISFIFO(st.st_mode);
    char buffer[65536];
    while (true) {
        if (pipe && !WaitReadable(d.fd)) {
            result.error = "stopped by a signal";
            result.interrupted = true;
            return result;
        }
        const ssize_t n = read(d.fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n < 0) {
            result.error = std::strerror(errno);
            return result;
        }
        if (n == 0) return result;
        if (result.text.size() + static_cast<size_t>(n) > maxBytes) {
            result.error = "larger than " + std::to_string(maxBytes >> 20) + " MB";
            result.text.clear();
            return result;
        }
        result.text.append(buffer, static_cast<size_t>(n));
    }
}
