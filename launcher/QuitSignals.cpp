#include "launcher/QuitSignals.h"

namespace {

// The first signal is the one the exit status tells.
void RaiseQuitFlag(int signal) {
    if (!QuitSignalled) QuitSignalled = signal;
}

} // namespace

void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = RaiseQuitFlag;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // a file being written is not cut short by the signal
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr); // the terminal closed
    // A reader of an output pipe that goes away makes its writes fail, which is reported,
    // instead of ending the program with nothing else written.
    std::signal(SIGPIPE, SIG_IGN);
}
