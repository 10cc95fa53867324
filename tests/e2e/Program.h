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
// Any program, looked up on the path when the name has no folder.
ProgramRun RunProgramFile(const std::string& program, const std::vector<std::string>& args);
std::vector<std::string> ReadLines(const std::filesystem::path& path);
// Events of one kind, as their JSON lines.
std::vector<std::string> EventsOf(const std::vector<std::string>& lines, const std::string& event);
