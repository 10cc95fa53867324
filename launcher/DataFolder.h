// Where the game's files are: the data folder, the save folder, the data's fingerprint.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Where a player or a distribution keeps the original game's files, searched first.
std::vector<std::filesystem::path> OriginalDataDirs();
std::filesystem::path DefaultDataDir();
std::filesystem::path DefaultSaveDir();
// The program's icon of that size beside it in a build folder or under its prefix; empty when none.
std::filesystem::path IconFile(int sizePx);
// A short hash of the data folder's file names and contents.
std::string DataFingerprint(const std::filesystem::path& dir);

// The kinds of temporary folder a run makes; only these are ever cleaned up.
inline constexpr const char* TemporaryKinds[] = {"pibbets-replay", "pibbets-rewind", "pibbets-verify"};

// A folder of this run's own in the system's temporary folder ($TMPDIR or /tmp), removed with
// its last owner; one a killed run left is removed at a later start.
class TemporaryFolder {
  public:
    // nullptr when none can be made. `prefix` is one of TemporaryKinds.
    static std::shared_ptr<const TemporaryFolder> Make(const std::string& prefix);
    explicit TemporaryFolder(std::filesystem::path path) : path(std::move(path)) {}
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path path;

  private:
    int lockFd = -1; // held while the folder is in use
};

// Removes the temporary folders that runs which are gone left behind; how many.
int RemoveStaleTemporaryFolders();
