// Game events, one JSON object per line with the machine time, for tests and tools.
// Costs one test of a pointer when no events file is open.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/StartState.h"

struct EventField {
    enum class Kind { Integer, Text, Boolean };
    EventField(const char* k, int v) : key(k), kind(Kind::Integer), integer(v) {}
    EventField(const char* k, long v) : key(k), kind(Kind::Integer), integer(v) {}
    EventField(const char* k, unsigned v) : key(k), kind(Kind::Integer), integer(v) {}
    EventField(const char* k, bool v) : key(k), kind(Kind::Boolean), integer(v) {}
    EventField(const char* k, std::string_view v) : key(k), kind(Kind::Text), text(v) {}
    EventField(const char* k, const char* v) : key(k), kind(Kind::Text), text(v) {}
    EventField(const char* k, const std::string& v) : key(k), kind(Kind::Text), text(v) {}
    const char* key;
    Kind kind;
    long integer = 0;
    std::string_view text;
};

struct EventMark {
    int64_t timeNs = 0;
    long endOffset = 0; // of the event's line in the file
    bool operator==(const EventMark&) const = default;
};

struct EventsState {
    std::FILE* file = nullptr;
    int error = 0; // errno of the first line that could not be written
    // A rebuilt run's events up to here are written already; a file can be cut back to a
    // moment (a pipe cannot), so its lines' ends are kept.
    int64_t writtenUntilNs = -1;
    bool seekable = false;
    std::vector<EventMark> marks;
    bool operator==(const EventsState&) const = default;
};

inline EventsState Events;

bool OpenEventsFile(const std::string& path);
// The events file goes on in a rebuilt run that repeats this one up to atNs: a file is cut
// back to its last line at or before atNs, and nothing up to atNs is written again.
void ContinueEventsFrom(int64_t atNs);
// 0 when every line was written, else the errno of the first failure.
int CloseEventsFile();
inline RegisteredState EventsStart{
    ModuleStateEntry{"Events", StateOwner::Machine, [] { CloseEventsFile(); }, CopyOfState<Events>, NothingToRestore}};
void WriteEvent(const char* event, std::initializer_list<EventField> fields);

// A host that keeps its own record of the game (the window's progress) hears every event.
inline void (*EventListener)(const char* event, std::initializer_list<EventField> fields) = nullptr;

inline void LogEvent(const char* event, std::initializer_list<EventField> fields = {}) {
    if (Events.file) WriteEvent(event, fields);
    if (EventListener) EventListener(event, fields);
}
