// A snapshot of the whole run in memory: every registered state, the machine's and the game's.
// The game keeps all it has in its modules' states and nothing on the stack between two frames
// of a level, so a snapshot taken there can be restored there, in this run or in another one of
// the same data started afresh, and the run goes on exactly as from the moment it was taken.
// The run's ways out (the host it is shown on, the files it writes, the live sound) stay as
// they are. Nothing stores a snapshot on disk.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/StartState.h"

struct MachineSnapshot {
    int64_t timeNs = 0;
    std::vector<StateRestore> restores; // one a registered state, in their order
};

MachineSnapshot TakeSnapshot();
void RestoreSnapshot(const MachineSnapshot& snapshot);

// Called by the game between two frames of a level: the one place where a snapshot may be
// taken or restored. It may do either, or neither.
inline void (*FrameBoundaryObserver)() = nullptr;
inline void AtFrameBoundary() {
    if (FrameBoundaryObserver) FrameBoundaryObserver();
}
