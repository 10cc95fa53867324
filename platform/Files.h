// The run-time's files. Names match case-insensitively; reads look in the save folder
// first, then in the language folder (when there is one), then in the data folder; created files go to the save folder
// and appear there whole when closed (written to a temporary file and renamed into place).
//
// With I/O checking on, a failure is a run-time error. With it off, the first failure
// leaves a sticky error result that stays across later operations until IOResult reads
// and clears it.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Machine.h"
#include "platform/Memory.h"
#include "platform/StartState.h"

// The largest file the run-time opens: far above any game file; a larger one is not found.
inline constexpr uint32_t MaxFileBytes = 16 * 1024 * 1024;

enum class FileMode : uint8_t { Closed, Input, Output, InOut };

struct FileVar {
    std::string name;
    FileMode mode = FileMode::Closed;
    uint16_t recordSize = 128;
    std::vector<uint8_t> contents; // the whole file while it is open
    uint32_t position = 0;         // in bytes
    bool modified = false;
    bool text = false;
};

struct FilesState {
    bool ioChecking = true;
    int ioResult = 0;
    uint8_t fileMode = 2; // the open mode Reset uses: 0 read-only, 2 read/write
    bool operator==(const FilesState&) const = default;
};

inline FilesState Files;
inline RegisteredState FilesStart{PlainState<Files>("Files", StateOwner::Machine)};

// The save folder's own write of a file the program created and closed: whole or not at all.
bool WriteToSaveFolder(const std::string& name, const std::vector<uint8_t>& bytes);
// Takes that write's place when set: the front end decides where the file goes. False fails
// the close as a write the disk refused.
inline bool (*FileWriteHook)(const std::string& name, const std::vector<uint8_t>& bytes) = nullptr;

void SetIoChecking(bool on);
int IOResult();

void Assign(FileVar& f, const std::string& name);
void Reset(FileVar& f, uint16_t recordSize = 128);
void Rewrite(FileVar& f, uint16_t recordSize = 128);
void Close(FileVar& f);
// Opens f for reading on bytes held in memory instead of a named file, so that a reader
// can be fed a file's contents directly.
void OpenBytes(FileVar& f, std::vector<uint8_t> bytes, uint16_t recordSize = 128);

// count records; with `result` the count read is reported, without it a short read is
// error 100 (and a short write error 101).
void BlockRead(FileVar& f, FarPtr buffer, uint16_t count, uint16_t* result = nullptr);
void BlockWrite(FileVar& f, FarPtr buffer, uint16_t count, uint16_t* result = nullptr);
// The same into or out of the program's own variables.
void BlockRead(FileVar& f, void* buffer, uint16_t count, uint16_t* result = nullptr);
void BlockWrite(FileVar& f, const void* buffer, uint16_t count, uint16_t* result = nullptr);
void Seek(FileVar& f, int32_t record);
int32_t FileSize(FileVar& f);
bool Eof(FileVar& f);

// Text files for reading: integers separated by blanks, tabs and line ends.
void ResetText(FileVar& f);
int16_t ReadInteger(FileVar& f); // error 106 for a malformed number or the end of the file

// Where a name resolves for reading (save folder first); empty when it does not exist.
std::filesystem::path ResolveForReading(const std::string& name);
std::filesystem::path ResolveForReading(const std::string& name, const MachineSettings& settings);
// The bytes a run with these settings opens under the name: a file provided for the run, else
// the one the folders hold. False when there is none or it cannot be read.
bool ReadAsOpened(const std::string& name, const MachineSettings& settings, std::vector<uint8_t>& bytes);
// Writes a whole file into the save folder the same way a closed created file appears: under
// a temporary name of this writer's own, flushed to disk, then renamed into place.
bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
// Where a write of `path` lands: the path, or the regular file its link names. Empty when the
// path is something else (a device, a FIFO, a folder), which a write never replaces.
std::filesystem::path ReplacedBy(const std::filesystem::path& path);
// An output written as it goes (events, audio): a file created or truncated, or a FIFO once
// it has a reader, waiting for one until *quit is raised (then nullptr, errno EINTR).
std::FILE* OpenStream(const std::string& path, const volatile std::sig_atomic_t* quit);
// Whether WriteFileAtomically could replace `path` now: 0, or the errno that would stop it.
int ReplaceError(const std::filesystem::path& path);
// Removes the temporaries that writers killed half-way left in the folder; the number removed.
int RemoveStaleTemporaries(const std::filesystem::path& folder);
// A whole file of at most maxBytes (a whole number of MB) into `bytes`; else an error text
// that says why, and nothing more is read than the bound.
std::string ReadBoundedFile(const std::filesystem::path& path, size_t maxBytes, std::vector<uint8_t>& bytes);
// How often a folder has been read through to look names up: once, and again after it changes.
uint64_t FolderListingsMade();
// File names match whatever their case, as DOS matches them.
bool NamesMatch(const std::string& a, const std::string& b);
// A name the game may open: a plain file name, no folders.
bool IsPlainFileName(const std::string& name);
