// SIGINT, SIGTERM and SIGHUP end the game as a closed window does: the handler only raises a flag
// (the signal's number), and the machine's thread asks the run to end at its next wait.
#pragma once

#include <csignal>

inline volatile std::sig_atomic_t QuitSignalled = 0;

void InstallQuitSignals();
