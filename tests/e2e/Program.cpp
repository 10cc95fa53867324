#include "e2e/Program.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

ProgramRun RunPibbets(const std::vector<std::string>& args) { return RunProgramFile(PIBBETS_PROGRAM, args); }

ProgramRun RunProgramFile(const std::string& program, const std::vector<std::string>& args) {
    const auto dir = std::filesystem::temp_directory_path() / ("pibbets-run-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto out = dir / "out", err = dir / "err";
    ProgramRun run;
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen(out.c_str(), "w", stdout);
        std::freopen(err.c_str(), "w", stderr);
        std::freopen("/dev/null", "r", stdin);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    std::filesystem::remove_all(dir);
    return run;
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> EventsOf(const std::vector<std::string>& lines, const std::string& event) {
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.find("\"event\":\"" + event + "\"") != std::string::npos) found.push_back(line);
    return found;
}
