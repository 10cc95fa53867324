// Runs the built program as a player would, and reads what it wrote.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ProgramRun RunPibbets(const std::vector<std::string>& args);

// A run that goes on while the test talks to it.
struct StartedRun {
    int pid = -1;
    std::filesystem::path dir; // its standard output and error go here
};
// Any program, looked up on the path when the name has no folder; no X display unless named.
StartedRun StartProgram(const std::string& program, const std::vector<std::string>& args, const std::string& display);
StartedRun StartPibbets(const std::vector<std::string>& args, const std::string& display = {});
// Killed after killAfterMs, so that a hang fails the test instead of hanging it.
ProgramRun FinishPibbets(const StartedRun& started, int killAfterMs = 60'000);
std::string ErrorsSoFar(const StartedRun& started); // its standard error
// Runs any program to its end.
ProgramRun RunProgramFile(const std::string& program, const std::vector<std::string>& args);
std::vector<std::string> ReadLines(const std::filesystem::path& path);
// Events of one kind, as their JSON lines.
std::vector<std::string> EventsOf(const std::vector<std::string>& lines, const std::string& event);
