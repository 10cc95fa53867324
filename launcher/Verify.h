// Checking solutions: each replay is played headless and judged by its events log.
#pragma once

#include "launcher/Options.h"

// Plays each replay of options.params headless and prints one line for the first level it
// plays: PASSED when every creature that started it was saved. 0 when all passed, else 1.
int VerifyReplays(const Options& options);
