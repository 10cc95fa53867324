/*
 * Saves and restores the registered states by walking them in registration order; an empty restore
 * leaves its state as it is.
 */
#include "platform/Snapshot.h"

#include "platform/Machine.h"

MachineSnapshot TakeSnapshot() {
    MachineSnapshot snapshot;
    snapshot.timeNs = MachineTimeNs();
    for (const ModuleStateEntry& entry : ModuleStates()) snapshot.restores.push_back(entry.save());
    return snapshot;
}

void RestoreSnapshot(const MachineSnapshot& snapshot) {
    for (const StateRestore& restore : snapshot.restores)
        if (restore) restore();
}
