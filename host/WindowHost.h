// The interactive host: the machine runs on a thread of its own, paced to the wall clock,
// while this thread keeps the window (events, drawing with vsync, the keyboard, controllers).
#pragma once

struct RunPlan;

// Runs the game in a window; the game's exit code, or 1 when no window can be opened.
int RunInWindow(RunPlan& plan);
