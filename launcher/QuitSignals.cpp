#include "launcher/QuitSignals.h"

namespace {

void RaiseQuitFlag(int signal) { QuitSignalled = signal; }

} // namespace

void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = RaiseQuitFlag;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // a file being written is not cut short by the signal
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr); // the terminal closed
}
