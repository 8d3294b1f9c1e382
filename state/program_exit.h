// Every way of ending the program throws ProgramExit, which unwinds to
// RunProgram and from there to main() with the exit status.
#pragma once

namespace tarnwick {

struct ProgramExit {
  int status;
  // The user chose to end without saving (Q, NF, or no at a save question):
  // unsaved lines go with the program. On every other end they are first
  // written to the recovery file.
  bool discardEdits = false;
};

[[noreturn]] inline void EndProgram(int status) { throw ProgramExit{status}; }
[[noreturn]] inline void EndProgramDiscardingEdits(int status) { throw ProgramExit{status, true}; }

}  // namespace tarnwick
