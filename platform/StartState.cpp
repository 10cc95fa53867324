#include "platform/StartState.h"

std::vector<ModuleStateEntry>& ModuleStates() {
    // Built on first use: modules register while the program's globals are being made.
    static std::vector<ModuleStateEntry> entries;
    return entries;
}

void ResetModuleStates(StateOwner owner) {
    for (const ModuleStateEntry& entry : ModuleStates())
        if (entry.owner == owner) entry.reset();
}

void ResetProgramState() { ResetModuleStates(StateOwner::Program); }
