// Every module keeps its state in one global struct whose fresh value is its start state.
// Each registers itself next to its definition: how to put it back, and how to copy it so that
// a later moment can be compared with this one. The resets below walk the list, so a module is
// never left out of one, and a test can tell that a run followed by a reset leaves nothing behind.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

enum class StateOwner : uint8_t {
    Machine, // the virtual PC and its run-time: ResetMachine
    Program, // the game's modules and the launcher's: ResetProgramState
};

// True while the state still equals the copy taken when it was made.
using StateCheck = std::function<bool()>;
// Puts the state back as it was when the copy was taken; empty for a state that is the run's
// way out (a file being written, the live sound) rather than part of the run.
using StateRestore = std::function<void()>;

struct ModuleStateEntry {
    const char* name = "";
    StateOwner owner = StateOwner::Program;
    void (*reset)() = nullptr;
    StateCheck (*copy)() = nullptr;
    StateRestore (*save)() = nullptr;
};

std::vector<ModuleStateEntry>& ModuleStates();

// Resets every state of one owner, in the order the modules registered.
void ResetModuleStates(StateOwner owner);
// The game's modules as the program starts them.
void ResetProgramState();

template <auto& State> void ResetToFresh() { State = std::remove_reference_t<decltype(State)>{}; }

template <auto& State> StateCheck CopyOfState() {
    return [copy = State] { return State == copy; };
}

template <auto& State> StateRestore SaveOfState() {
    return [copy = State] { State = copy; };
}

inline StateRestore NothingToRestore() { return {}; }

struct RegisteredState {
    explicit RegisteredState(const ModuleStateEntry& entry) { ModuleStates().push_back(entry); }
};

// The plain case: a fresh struct is the start state, and == compares two of them.
template <auto& State> ModuleStateEntry PlainState(const char* name, StateOwner owner) {
    return ModuleStateEntry{name, owner, ResetToFresh<State>, CopyOfState<State>, SaveOfState<State>};
}
