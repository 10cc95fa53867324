#include "platform/Files.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <unistd.h>
#include <utility>

#include "platform/Machine.h"
#include "platform/Runtime.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t MaxFileBytes = 16 * 1024 * 1024; // far above any game file

constexpr int FileNotFound = 2;
constexpr int AccessDenied = 5;
constexpr int DiskReadError = 100;
constexpr int DiskWriteError = 101;
constexpr int FileNotOpen = 103;
constexpr int NotOpenForInput = 104;
constexpr int InvalidNumericFormat = 106;

// Returns false after recording the failure; with checking on it does not return.
bool Fail(int error) {
    if (Files.ioChecking) RunError(error);
    if (Files.ioResult == 0) Files.ioResult = error;
    return false;
}

fs::path FindIn(const fs::path& folder, const std::string& name) {
    if (folder.empty()) return {};
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        if (NamesMatch(entry.path().filename().string(), name) && entry.is_regular_file(ec)) return entry.path();
    }
    return {};
}

bool LoadWhole(const fs::path& path, std::vector<uint8_t>& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > MaxFileBytes) return false;
    in.seekg(0);
    contents.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(contents.data()), size);
    return static_cast<bool>(in) || contents.empty();
}

fs::path SavePathFor(const std::string& name) {
    const fs::path existing = FindIn(Machine.settings.saveDir, name);
    return existing.empty() ? Machine.settings.saveDir / name : existing;
}

bool IsOpen(FileVar& f) { return f.mode != FileMode::Closed || Fail(FileNotOpen); }

uint32_t RecordBytes(const FileVar& f) { return f.recordSize ? f.recordSize : 1; }

} // namespace

bool NamesMatch(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpCase(x) == UpCase(y); });
}

bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

fs::path ResolveForReading(const std::string& name) {
    if (!IsPlainFileName(name)) return {};
    fs::path found = FindIn(Machine.settings.saveDir, name);
    if (found.empty()) found = FindIn(Machine.settings.dataDir, name);
    return found;
}

bool WriteFileAtomically(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const fs::path temporary = path.string() + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    ok = std::fflush(out) == 0 && ok;
    ok = fsync(fileno(out)) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (ok) {
        fs::rename(temporary, path, ec);
        ok = !ec;
    }
    if (!ok) fs::remove(temporary, ec);
    return ok;
}

void SetIoChecking(bool on) { Files.ioChecking = on; }

int IOResult() {
    const int result = Files.ioResult;
    Files.ioResult = 0;
    return result;
}

void Assign(FileVar& f, const std::string& name) {
    f = FileVar{};
    f.name = name;
}

void Reset(FileVar& f, uint16_t recordSize) {
    f.mode = FileMode::Closed;
    f.recordSize = recordSize;
    f.contents.clear();
    f.position = 0;
    f.modified = false;
    f.text = false;
    const fs::path path = ResolveForReading(f.name);
    if (path.empty() || !LoadWhole(path, f.contents)) {
        f.contents.clear();
        Fail(FileNotFound);
        return;
    }
    f.mode = Files.fileMode == 0 ? FileMode::Input : FileMode::InOut;
}

void OpenBytes(FileVar& f, std::vector<uint8_t> bytes, uint16_t recordSize) {
    f = FileVar{};
    f.recordSize = recordSize;
    f.contents = std::move(bytes);
    f.mode = FileMode::Input;
}

void Rewrite(FileVar& f, uint16_t recordSize) {
    f.mode = FileMode::Closed;
    f.recordSize = recordSize;
    f.contents.clear();
    f.position = 0;
    f.text = false;
    if (!IsPlainFileName(f.name) || Machine.settings.saveDir.empty()) {
        Fail(AccessDenied);
        return;
    }
    f.mode = FileMode::Output;
    f.modified = true;
}

void Close(FileVar& f) {
    if (!IsOpen(f)) return;
    const bool write = f.modified && f.mode != FileMode::Input;
    f.mode = FileMode::Closed;
    if (write && !WriteFileAtomically(SavePathFor(f.name), f.contents)) Fail(DiskWriteError);
    else if (write && FileWriteObserver) FileWriteObserver(f.name, f.contents);
    f.contents.clear();
    f.modified = false;
}

void BlockRead(FileVar& f, void* buffer, uint16_t count, uint16_t* result) {
    if (result) *result = 0;
    if (!IsOpen(f)) return;
    if (f.mode == FileMode::Output) {
        Fail(NotOpenForInput);
        return;
    }
    const uint32_t record = RecordBytes(f);
    const uint32_t size = static_cast<uint32_t>(f.contents.size());
    const uint32_t available = size - std::min(f.position, size);
    const uint32_t records = std::min<uint32_t>(count, available / record);
    if (records > 0) std::memcpy(buffer, f.contents.data() + f.position, records * record);
    f.position += records * record;
    if (result) *result = static_cast<uint16_t>(records);
    else if (records < count) Fail(DiskReadError);
}

void BlockWrite(FileVar& f, const void* buffer, uint16_t count, uint16_t* result) {
    if (result) *result = 0;
    if (!IsOpen(f)) return;
    if (f.mode == FileMode::Input) {
        Fail(AccessDenied);
        return;
    }
    const uint32_t bytes = count * RecordBytes(f);
    if (f.position + bytes > MaxFileBytes) {
        Fail(DiskWriteError);
        return;
    }
    if (f.contents.size() < f.position + bytes) f.contents.resize(f.position + bytes);
    if (bytes > 0) std::memcpy(f.contents.data() + f.position, buffer, bytes);
    f.position += bytes;
    f.modified = true;
    if (result) *result = count;
}

// Machine memory is reached through a span of at most 64 KiB, as a real-mode buffer is.
void BlockRead(FileVar& f, FarPtr buffer, uint16_t count, uint16_t* result) {
    const uint32_t fit = MemoryGuard / RecordBytes(f);
    BlockRead(f, static_cast<void*>(MemoryAt(buffer.Linear())), static_cast<uint16_t>(std::min<uint32_t>(count, fit)),
              result);
}

void BlockWrite(FileVar& f, FarPtr buffer, uint16_t count, uint16_t* result) {
    const uint32_t fit = MemoryGuard / RecordBytes(f);
    BlockWrite(f, static_cast<const void*>(MemoryAt(buffer.Linear())),
               static_cast<uint16_t>(std::min<uint32_t>(count, fit)), result);
}

void Seek(FileVar& f, int32_t record) {
    if (!IsOpen(f)) return;
    const int64_t position = int64_t{record} * RecordBytes(f);
    if (record < 0 || position > static_cast<int64_t>(f.contents.size())) {
        Fail(DiskReadError); // beyond the end, as DOS's seek-then-read reports it
        return;
    }
    f.position = static_cast<uint32_t>(position);
}

int32_t FileSize(FileVar& f) {
    if (!IsOpen(f)) return 0;
    return static_cast<int32_t>(f.contents.size() / RecordBytes(f));
}

int32_t FilePos(FileVar& f) {
    if (!IsOpen(f)) return 0;
    return static_cast<int32_t>(f.position / RecordBytes(f));
}

bool Eof(FileVar& f) {
    if (!IsOpen(f)) return true; // so that a read loop over a file never opened ends
    return f.position >= f.contents.size();
}

void ResetText(FileVar& f) {
    Reset(f, 1);
    f.text = true;
}

int16_t ReadInteger(FileVar& f) {
    if (!IsOpen(f)) return 0;
    if (f.mode == FileMode::Output) {
        Fail(NotOpenForInput);
        return 0;
    }
    const auto& c = f.contents;
    size_t p = f.position;
    while (p < c.size() && (c[p] == ' ' || c[p] == '\t' || c[p] == '\r' || c[p] == '\n')) ++p;
    bool negative = false;
    if (p < c.size() && (c[p] == '-' || c[p] == '+')) negative = c[p++] == '-';
    long value = 0;
    size_t digits = 0;
    while (p < c.size() && c[p] >= '0' && c[p] <= '9') {
        value = value * 10 + (c[p++] - '0');
        if (value > 32768) value = 32768 + 1; // out of range: caught below
        ++digits;
    }
    const bool ends = p >= c.size() || c[p] == ' ' || c[p] == '\t' || c[p] == '\r' || c[p] == '\n' || c[p] == 0x1A;
    f.position = static_cast<uint32_t>(p);
    if (negative) value = -value;
    if (digits == 0 || !ends || value > 32767 || value < -32768) {
        Fail(InvalidNumericFormat);
        return 0;
    }
    return static_cast<int16_t>(value);
}
