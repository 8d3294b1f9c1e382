#include <csignal>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "editor/options.h"
#include "editor/run_program.h"
#include "platform/console.h"
#include "state/messages.h"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const tarnwick::Options options = tarnwick::ParseOptions(arguments);
    // Options and usage errors are answered before the terminal is touched.
    if (options.action != tarnwick::Options::Action::kEdit) return tarnwick::AnswerOption(options, stdout, stderr);
    // Beyond a file-size limit a write then fails with EFBIG, which the save
    // reports, instead of the signal ending the program with the file cut.
    std::signal(SIGXFSZ, SIG_IGN);
    auto console = tarnwick::MakeProcessConsole();
    return tarnwick::RunProgram(*console, options.parameters, argc > 0 ? argv[0] : "", options.maxLines,
                                options.script);
  } catch (const std::bad_alloc&) {
    // Memory ran out before there was a console to say it through.
    std::fputs(tarnwick::kNoMemoryToStart, stdout);
    std::fputc('\n', stdout);
    return 1;
  }
}
