/*
 * Writes events as flushed JSON lines and remembers where each line ends in a seekable file, so
 * that ContinueEventsFrom can cut it back to an earlier moment. The first errno is kept in Events
 * until CloseEventsFile returns it; later writes go on regardless.
 */
#include "platform/Events.h"

#include <cerrno>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/Machine.h"

namespace {

void WriteJsonText(std::FILE* f, std::string_view text) {
    std::fputc('"', f);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') std::fprintf(f, "\\%c", c);
        else if (c < 0x20 || c >= 0x7F) std::fprintf(f, "\\u%04x", c);
        else std::fputc(c, f);
    }
    std::fputc('"', f);
}

} // namespace

bool OpenEventsFile(const std::string& path) {
    CloseEventsFile();
    Events.file = OpenStream(path, Machine.quitFlag);
    // A pipe refuses lseek; it then gets no marks and is not cut back.
    if (Events.file) Events.seekable = lseek(fileno(Events.file), 0, SEEK_CUR) >= 0;
    return Events.file != nullptr;
}

void ContinueEventsFrom(int64_t atNs) {
    Events.writtenUntilNs = atNs;
    if (!Events.seekable) return;
    while (!Events.marks.empty() && Events.marks.back().timeNs > atNs) Events.marks.pop_back();
    // No mark left means no line at or before atNs: the file is emptied.
    const long end = Events.marks.empty() ? 0 : Events.marks.back().endOffset;
    if ((std::fflush(Events.file) != 0 || ftruncate(fileno(Events.file), end) != 0 ||
         std::fseek(Events.file, end, SEEK_SET) != 0) &&
        !Events.error)
        Events.error = errno;
}

int CloseEventsFile() {
    if (Events.file && std::fclose(Events.file) != 0 && !Events.error) Events.error = errno;
    // Taken before the reset below wipes it.
    const int error = Events.error;
    Events = EventsState{};
    return error;
}

void WriteEvent(const char* event, std::initializer_list<EventField> fields) {
    std::FILE* f = Events.file;
    const int64_t ns = MachineTimeNs();
    if (ns <= Events.writtenUntilNs) return;
    // Whole seconds and six digits of microseconds, cut off, not rounded: 1,500,000,900 ns gives
    // 1.500000.
    std::fprintf(f, "{\"t\":%lld.%06lld,\"event\":", static_cast<long long>(ns / NsPerSecond),
                 static_cast<long long>(ns % NsPerSecond / 1000));
    WriteJsonText(f, event);
    for (const EventField& field : fields) {
        std::fprintf(f, ",\"%s\":", field.key);
        switch (field.kind) {
        case EventField::Kind::Integer: std::fprintf(f, "%ld", field.integer); break;
        case EventField::Kind::Boolean: std::fputs(field.integer ? "true" : "false", f); break;
        case EventField::Kind::Text: WriteJsonText(f, field.text); break;
        }
    }
    std::fputs("}\n", f);
    if (std::fflush(f) != 0 && !Events.error) Events.error = errno;
    if (Events.seekable) Events.marks.push_back({ns, std::ftell(f)});
}
