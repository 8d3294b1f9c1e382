#include <csignal>
#include <string>
#include <vector>

#include "editor/run_program.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  // Beyond a file-size limit a write then fails with EFBIG, which the save
  // reports, instead of the signal ending the program with the file cut.
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> parameters(argv + 1, argv + argc);
  auto console = tarnwick::MakeProcessConsole();
  return tarnwick::RunProgram(*console, parameters, argc > 0 ? argv[0] : "");
}
