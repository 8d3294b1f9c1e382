// Every way of ending the program throws ProgramExit, which unwinds to
// RunProgram and from there to main() with the exit status.
#pragma once

namespace tarnwick {

struct ProgramExit {
  int status;
};

[[noreturn]] inline void EndProgram(int status) { throw ProgramExit{status}; }

}  // namespace tarnwick
