/*
 * Installs the build into a prefix inside the test's folder and uses the program from there. It
 * first checks that the files have arrived, then that the installed program names, reads and plays
 * its own data without being told where it is. The build's program and data serve as the
 * yardstick.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Fixture.h"
#include "e2e/Program.h"

namespace {

using InstallTest = MachineTest;

// Text without a line end comes back whole, because npos + 1 wraps round to 0.
std::string WithoutFirstLine(const std::string& text) { return text.substr(text.find('\n') + 1); }

// Every file under `built`, by its path inside it, is also under `installed`.
void ExpectInstalled(const std::filesystem::path& built, const std::filesystem::path& installed) {
    // One direction only: files that are installed but were not built go unnoticed. A built
    // data/en/x is looked for as en/x below the installed folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(built)) {
        if (!entry.is_regular_file()) continue;
        EXPECT_TRUE(std::filesystem::exists(installed / std::filesystem::relative(entry.path(), built)))
            << entry.path();
    }
}

TEST_F(InstallTest, InstalledProgramFindsItsDataAndRunsHeadless) {
    const auto prefix = folder / "prefix";
    const std::string install = std::string(PIBBETS_CMAKE) + " --install " + PIBBETS_BUILD_DIR + " --prefix " +
                                prefix.string() + " >" + (folder / "install.log").string() + " 2>&1";
    // Nothing below makes sense without an installation, so a failure stops here; the reason is
    // then in install.log.
    ASSERT_EQ(std::system(install.c_str()), 0);
    for (const char* file : {"games/pibbets", "share/applications/pibbets.desktop", "share/man/man6/pibbets.6.gz",
                             "share/man/man5/pibbets.conf.5.gz", "share/metainfo/org.pibbets.Pibbets.metainfo.xml"})
        EXPECT_TRUE(std::filesystem::exists(prefix / file)) << file;
    ExpectInstalled(std::string(PIBBETS_BUILD_DIR) + "/data", prefix / "share" / "pibbets" / "data");
    ExpectInstalled(std::string(PIBBETS_BUILD_DIR) + "/icons", prefix / "share" / "icons" / "hicolor");
    const std::string program = (prefix / "games" / "pibbets").string();
    // Neither the player's own settings nor saved files.
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "home").c_str(), 1);

    // Run by its path in the prefix. The data line must name the prefix, which rules out that the
    // program fell back on the data of the build.
    const ProgramRun version = RunProgramFile(program, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.out.find("data: " + (prefix / "share" / "pibbets" / "data").string() + "\n"), std::string::npos)
        << version.out;
    // The installed data reads exactly as the built data does.
    const ProgramRun installedCheck = RunProgramFile(program, {"--check-data"});
    // The build's folder is given by hand while the installed program got none, so equal reports
    // also show that it found the right data.
    const ProgramRun builtCheck = RunPibbets({"--check-data", PIBBETS_DATA_DIR});
    EXPECT_EQ(installedCheck.exitCode, 0) << installedCheck.out;
    EXPECT_EQ(WithoutFirstLine(installedCheck.out), WithoutFirstLine(builtCheck.out));

    // No data folder is passed here either.
    const ProgramRun run = RunProgramFile(program, {"--headless", "--run-for", "3"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // One dot per file loaded, and no BEL: the palette and every sprite set were found and read.
    EXPECT_NE(run.out.find("Bezig met laden: ..........."), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\a'), std::string::npos);
    // The environment belongs to the whole test process. No ASSERT stands between setting and
    // clearing, so no failed check can skip this.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
}

} // namespace
