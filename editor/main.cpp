#include <string>
#include <vector>

#include "editor/run_program.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  std::vector<std::string> parameters(argv + 1, argv + argc);
  auto console = tarnwick::MakeProcessConsole();
  return tarnwick::RunProgram(*console, parameters, argc > 0 ? argv[0] : "");
}
