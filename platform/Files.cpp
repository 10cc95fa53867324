/*
 * Holds files whole in memory: Reset loads the contents, the read, write and seek calls work on
 * them at a byte position in the FileVar, and Close hands changed contents to the save folder or
 * to FileWriteHook, so nothing reaches the disk before it. Names are matched without regard to
 * case through cached folder listings. Failures pass through Fail, which raises a run error or
 * leaves a code in Files.ioResult for IOResult to fetch and clear.
 */
#include "platform/Files.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <cstdio>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>
#include <sys/stat.h>
#include <system_error>
#include <ctime>
#include <unordered_map>
#include <utility>

#include "platform/Machine.h"
#include "platform/Runtime.h"

namespace fs = std::filesystem;

namespace {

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
    // The first failure stands until IOResult fetches it, so a failed Reset is not hidden by the
    // FileNotOpen of the reads after it.
    if (Files.ioResult == 0) Files.ioResult = error;
    return false;
}

// Names are looked up in one listing of a folder, made again only when the folder has
// changed since (a file created, removed or renamed there): a save folder of many files is
// not read through at every open. A change within a second of the listing may not move the
// folder's time, so such a listing is made again at the next lookup.
struct FolderListing {
    fs::path folder;
    int64_t changedNs = 0;
    bool settled = false;
    std::unordered_map<std::string, std::string> byName; // upper-cased: the first regular file
};

std::vector<FolderListing> Listings;
uint64_t ListingsMade = 0;

int64_t Ns(const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; }

std::string Upper(std::string name) {
    for (char& c : name) c = UpCase(c);
    return name;
}

bool IsRegular(const fs::path& folder, const dirent& entry) {
    if (entry.d_type == DT_REG) return true;
    // Only a link or an unknown type costs a stat, which follows the link: a link to a regular
    // file counts as one.
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
    struct stat status {};
    return stat((folder / entry.d_name).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The caller took changedNs before the folder is read here, so a change made during the reading
// can still show as a different time at the next lookup.
void List(FolderListing& listing, int64_t changedNs) {
    ++ListingsMade;
    listing.byName.clear();
    if (DIR* dir = opendir(listing.folder.c_str())) {
        // When two names differ only in case, emplace keeps the one met first. A folder that
        // cannot be opened lists as empty.
        while (const dirent* entry = readdir(dir))
            if (IsRegular(listing.folder, *entry)) listing.byName.emplace(Upper(entry->d_name), entry->d_name);
        closedir(dir);
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    listing.changedNs = changedNs;
    // A folder changed 0.4 s ago gives false and is listed again next time; one changed 3 s ago
    // keeps its listing until its time moves.
    listing.settled = Ns(now) - changedNs > 1'000'000'000LL;
}

fs::path FindIn(const fs::path& folder, const std::string& name) {
    struct stat status {};
    if (folder.empty() || stat(folder.c_str(), &status) != 0) return {};
    auto listing = std::find_if(Listings.begin(), Listings.end(), [&](const auto& l) { return l.folder == folder; });
    if (listing == Listings.end()) {
        if (Listings.size() >= 4) Listings.erase(Listings.begin()); // a run looks in two folders
        FolderListing fresh;
        fresh.folder = folder;
        listing = Listings.insert(Listings.end(), std::move(fresh));
    }
    if (!listing->settled || listing->changedNs != Ns(status.st_mtim)) List(*listing, Ns(status.st_mtim));
    const auto found = listing->byName.find(Upper(name));
    return found == listing->byName.end() ? fs::path{} : folder / found->second;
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
    // Saving game.dat over an existing GAME.DAT keeps the old spelling, or the folder would hold
    // two files that lookups cannot tell apart.
    const fs::path existing = FindIn(Machine.settings.saveDir, name);
    return existing.empty() ? Machine.settings.saveDir / name : existing;
}

// Not a plain query: on a closed variable it also records FileNotOpen.
bool IsOpen(FileVar& f) { return f.mode != FileMode::Closed || Fail(FileNotOpen); }

// A record size of 0 counts as 1, since callers divide by it.
uint32_t RecordBytes(const FileVar& f) { return f.recordSize ? f.recordSize : 1; }

} // namespace

bool NamesMatch(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpCase(x) == UpCase(y); });
}

// The name must be a single path component, so that joined to a folder it names an entry of that
// folder; an embedded zero would cut it short at the system call.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

fs::path ResolveForReading(const std::string& name) { return ResolveForReading(name, Machine.settings); }

// A file in the save folder hides one of the same name in the language folder, which in turn hides
// the data folder's.
fs::path ResolveForReading(const std::string& name, const MachineSettings& settings) {
    if (!IsPlainFileName(name)) return {};
    fs::path found = FindIn(settings.saveDir, name);
    if (found.empty() && !settings.languageDir.empty()) found = FindIn(settings.languageDir, name);
    if (found.empty()) found = FindIn(settings.dataDir, name);
    return found;
}

bool ReadAsOpened(const std::string& name, const MachineSettings& settings, std::vector<uint8_t>& bytes) {
    // Files given in the settings win over every folder, and the first matching name counts.
    for (const ProvidedFile& p : settings.providedFiles)
        if (NamesMatch(p.name, name)) {
            bytes = p.bytes;
            return true;
        }
    const fs::path path = ResolveForReading(name, settings);
    return !path.empty() && LoadWhole(path, bytes);
}

// Returns the error text, empty on success; on failure bytes is left empty. It reads to the end
// rather than asking for a size, so a pipe works too.
std::string ReadBoundedFile(const fs::path& path, size_t maxBytes, std::vector<uint8_t>& bytes) {
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    std::string error;
    char chunk[65536];
    while (error.empty()) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = std::strerror(errno);
        if (n <= 0) break;
        if (bytes.size() + static_cast<size_t>(n) > maxBytes)
            error = "larger than " + std::to_string(maxBytes >> 20) + " MB";
        else bytes.insert(bytes.end(), chunk, chunk + n);
    }
    close(fd);
    if (!error.empty()) bytes.clear();
    return error;
}

uint64_t FolderListingsMade() { return ListingsMade; }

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
    // Closed until the load succeeds. Changes that Close has not yet written are dropped here, not
    // saved.
    f.mode = FileMode::Closed;
    f.recordSize = recordSize;
    f.contents.clear();
    f.position = 0;
    f.modified = false;
    f.text = false;
    if (!IsPlainFileName(f.name) || !ReadAsOpened(f.name, Machine.settings, f.contents)) {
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
    // Input mode keeps BlockWrite out and Close from writing: these bytes have no name to be saved
    // under.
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
    // Set at once, so that a file closed without a single write still replaces the old one with an
    // empty file.
    f.modified = true;
}

bool WriteToSaveFolder(const std::string& name, const std::vector<uint8_t>& bytes) {
    return WriteFileAtomically(SavePathFor(name), bytes);
}

void Close(FileVar& f) {
    if (!IsOpen(f)) return;
    const bool write = f.modified && f.mode != FileMode::Input;
    f.mode = FileMode::Closed;
    if (write && !(FileWriteHook ? FileWriteHook : WriteToSaveFolder)(f.name, f.contents)) Fail(DiskWriteError);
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
    // A short read still brings in the bytes that are there, as DOS reads them; only whole
    // records count as read.
    const uint32_t bytes = std::min<uint32_t>(uint32_t{count} * record, available);
    // With 10 bytes left, 4-byte records and 3 wanted, all 10 bytes are copied but 2 records are
    // reported; without result that is a DiskReadError.
    if (bytes > 0) std::memcpy(buffer, f.contents.data() + f.position, bytes);
    f.position += bytes;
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
    // Never shrinks: 8 bytes written at position 4 of a 10-byte file make it 12, and a write
    // further inside keeps what follows it.
    if (f.contents.size() < f.position + bytes) f.contents.resize(f.position + bytes);
    if (bytes > 0) std::memcpy(f.contents.data() + f.position, buffer, bytes);
    f.position += bytes;
    f.modified = true;
    if (result) *result = count;
}

// Machine memory is reached through a span of at most 64 KiB, as a real-mode buffer is.
void BlockRead(FileVar& f, FarPtr buffer, uint16_t count, uint16_t* result) {
    // The count is cut to the whole records that fit. A read shortened by this cut alone shows
    // only in result, not as an error.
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
    // The end itself is allowed, so that writing can go on from there: with 384 bytes and 128-byte
    // records, record 3 is accepted and 4 refused.
    if (record < 0 || position > static_cast<int64_t>(f.contents.size())) {
        Fail(DiskReadError); // beyond the end, as DOS's seek-then-read reports it
        return;
    }
    f.position = static_cast<uint32_t>(position);
}

int32_t FileSize(FileVar& f) {
    if (!IsOpen(f)) return 0;
    // A trailing part of a record is not counted: 300 bytes in records of 128 give 2.
    return static_cast<int32_t>(f.contents.size() / RecordBytes(f));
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
        // Held at 32769 so that a long run of digits cannot overflow; 32768 itself must pass, as a
        // minus sign makes it valid.
        if (value > 32768) value = 32768 + 1; // out of range: caught below
        ++digits;
    }
    // The number must end at white space, 0x1A or the end of the contents: 12x is refused.
    const bool ends = p >= c.size() || c[p] == ' ' || c[p] == '\t' || c[p] == '\r' || c[p] == '\n' || c[p] == 0x1A;
    // Moves on even when the number is refused; the character that ended it is left for the next
    // read.
    f.position = static_cast<uint32_t>(p);
    if (negative) value = -value;
    if (digits == 0 || !ends || value > 32767 || value < -32768) {
        Fail(InvalidNumericFormat);
        return 0;
    }
    return static_cast<int16_t>(value);
}
