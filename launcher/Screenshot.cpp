/*
 * Saves a screen as a numbered PNG. Indexed pixels are first turned into RGB and then take the
 * same path as ready RGB pixels: a file name is claimed on disk, the picture is enlarged if asked,
 * and the PNG is written over the claimed file. Failure gives an empty path and sets the error
 * text.
 */
#include "launcher/Screenshot.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "launcher/Png.h"
#include "platform/Vga.h"

namespace fs = std::filesystem;

namespace {

constexpr int MaxPerDay = 9999;

std::vector<uint8_t> ShownShape(const std::vector<uint8_t>& rgb) {
    constexpr int Wide = ShownScreenshotWidth / ScreenWidth, High = ShownScreenshotHeight / ScreenHeight;
    std::vector<uint8_t> shown(static_cast<size_t>(ShownScreenshotWidth) * ShownScreenshotHeight * 3);
    for (int y = 0; y < ShownScreenshotHeight; ++y) {
        // Whole-number division repeats source pixels: shown row 1199 reads row 199, and shown
        // column 1599 reads column 319.
        const uint8_t* from = rgb.data() + static_cast<size_t>(y / High) * ScreenWidth * 3;
        uint8_t* to = shown.data() + static_cast<size_t>(y) * ShownScreenshotWidth * 3;
        for (int x = 0; x < ShownScreenshotWidth; ++x) std::memcpy(to + x * 3, from + (x / Wide) * 3, 3);
    }
    return shown;
}

// The name is taken by creating the file, so that neither a second press nor a second
// program ever replaces a picture.
bool TakeName(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

} // namespace

fs::path WriteScreenshot(const fs::path& dir, const uint8_t* screen, const uint8_t* dac, bool shownShape,
                         std::time_t when, std::string& error) {
    return WriteScreenshotRgb(dir, ScreenToRgb(screen, dac), shownShape, when, error);
}

fs::path WriteScreenshotRgb(const fs::path& dir, const std::vector<uint8_t>& rgb, bool shownShape, std::time_t when,
                            std::string& error) {
    std::error_code ec;
    // A failure here is not reported at once; it shows when the first name cannot be created.
    fs::create_directories(dir, ec);
    std::tm local{};
    localtime_r(&when, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    fs::path path;
    // Only a taken name moves on to the next number; another failure, such as a folder without
    // write permission, would repeat for each of them.
    for (int n = 1; n <= MaxPerDay && path.empty(); ++n) {
        char name[40];
        std::snprintf(name, sizeof name, "pibbets-%s-%03d.png", day, n);
        if (TakeName(dir / name)) path = dir / name;
        else if (errno != EEXIST) break;
    }
    if (path.empty()) {
        error = errno == EEXIST ? "no free name left for today" : std::strerror(errno);
        return {};
    }
    const bool written = shownShape ? WritePng(path, ShownScreenshotWidth, ShownScreenshotHeight, ShownShape(rgb))
                                    : WritePng(path, ScreenWidth, ScreenHeight, rgb);
    if (written) return path;
    error = "cannot be written";
    // The claimed name is already a file, so a failed write must remove it or the number stays
    // used.
    fs::remove(path, ec);
    return {};
}
