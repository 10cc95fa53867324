/*
 * Starts programs as child processes with their output sent to files, waits for them with a time
 * limit, and reads back what they wrote. StartProgram and FinishPibbets form a pair: the first
 * makes a directory for the run, the second reaps the child and deletes it.
 */
#include "e2e/Program.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

StartedRun StartProgram(const std::string& program, const std::vector<std::string>& args, const std::string& display) {
    static int runs = 0;
    // The process id keeps test programs running at the same time apart, the counter the runs
    // within one.
    StartedRun started;
    started.dir = std::filesystem::temp_directory_path() /
                  ("pibbets-run-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
    std::filesystem::create_directories(started.dir);
    const auto out = started.dir / "out", err = started.dir / "err";
    started.pid = fork();
    if (started.pid == 0) {
        // The redirections survive execvp. _exit is used on failure so that the child does not run
        // the parent's exit handlers or flush its copied buffers.
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr) ||
            !std::freopen("/dev/null", "r", stdin))
            _exit(127);
        if (display.empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    return started;
}

ProgramRun FinishPibbets(const StartedRun& started, int killAfterMs) {
    ProgramRun run;
    int status = 0;
    bool killed = false;
    for (int waited = 0; waitpid(started.pid, &status, WNOHANG) == 0; waited += 10) {
        // After the kill the loop goes on until waitpid has reaped the child; a killed run reports
        // 128 + 9 = 137.
        if (!killed && waited >= killAfterMs) killed = kill(started.pid, SIGKILL) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadAll(started.dir / "out");
    run.err = ReadAll(started.dir / "err");
    // Only after both files are read. ErrorsSoFar has to be called before this point.
    std::filesystem::remove_all(started.dir);
    return run;
}

std::string ErrorsSoFar(const StartedRun& started) { return ReadAll(started.dir / "err"); }

StartedRun StartPibbets(const std::vector<std::string>& args, const std::string& display) {
    return StartProgram(PIBBETS_PROGRAM, args, display);
}

ProgramRun RunProgramFile(const std::string& program, const std::vector<std::string>& args) {
    return FinishPibbets(StartProgram(program, args, {}));
}

ProgramRun RunPibbets(const std::vector<std::string>& args) { return RunProgramFile(PIBBETS_PROGRAM, args); }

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
