#include "launcher/ErrorLine.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

void ErrorLine(const char* format, ...) {
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 0) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    // One write, so that lines of two threads do not mix.
    std::fprintf(stderr, "pibbets: %s\n", text.data());
}
