// Each test starts on a fresh machine with fresh module state.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "launcher/Launch.h"
#include "platform/Machine.h"
#include "platform/StartState.h"
#include "video/Video.h"

class MachineTest : public ::testing::Test {
  protected:
    void SetUp() override { Boot(MachineSettings{}); }
    void Boot(MachineSettings settings) {
        // Only directories left empty are filled in, so a test can point one elsewhere and keep
        // the other in its folder.
        if (settings.saveDir.empty()) settings.saveDir = folder / "save";
        if (settings.dataDir.empty()) settings.dataDir = folder / "data";
        std::filesystem::create_directories(settings.saveDir);
        std::filesystem::create_directories(settings.dataDir);
        ResetMachine(settings);
        ResetProgramState();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    const std::filesystem::path folder = TemporaryFolder();

    static std::filesystem::path TemporaryFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        // Parameterised tests have a '/' in their names: one folder each, none left behind.
        std::replace(name.begin(), name.end(), '/', '-');
        // Other checkouts may run the same tests at the same time.
        auto dir = std::filesystem::temp_directory_path() / ("pibbets-test-" + std::to_string(getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return dir;
    }
};

// A fresh machine on the free content the build writes, with the game's five pages.
class ShippedDataTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        MachineSettings settings;
        settings.dataDir = PIBBETS_DATA_DIR;
        // Boots a second time, now on the shipped data; saves still go to the test's folder. The
        // pages come after it, since booting resets the state.
        Boot(settings);
        AllocPages(5);
    }
};

// Within its scope every write to a file fails, as on a full disk, even for root.
class FileWritesFail {
  public:
    FileWritesFail() {
        getrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FileWritesFail() { setrlimit(RLIMIT_FSIZE, &saved); }
    FileWritesFail(const FileWritesFail&) = delete;
    FileWritesFail& operator=(const FileWritesFail&) = delete;

  private:
    rlimit saved{};
};

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
