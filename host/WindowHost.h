// The interactive host: the machine runs on a thread of its own, paced to the wall clock,
// while this thread keeps the window (events, drawing with vsync, the keyboard, controllers).
#pragma once

#include "host/PacedHost.h"

// Runs the game (or another program on the machine) in a window; its exit code, or 1 when
// no window can be opened.
int RunInWindow(RunPlan& plan, RunOnHost run);
