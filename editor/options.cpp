#include "editor/options.h"

#include "platform/line_editor.h"

namespace tarnwick {

namespace {

constexpr const char* kUsage =
    R"(Usage: tarnwick [--help | --version] [--] [FILE]
A command-driven column and line editor for plain text files.

  FILE          the file to edit; without it the editor asks for the name
                (Enter takes trial.txt). A name without an extension is
                looked up as FILE.pgn, FILE.txt, FILE.bat, FILE.doc. A name
                that begins with '-' is given after -- or as ./NAME.
  -h, --help    show this text and exit
  --version     show the version and exit
  --            end the options: the next argument is the file

When standard input is not a terminal, the editor runs in batch mode: the
typed lines come from standard input, and standard output shows what the
screen would, each line read written after its prompt.

When the editor ends in any other way than Q, NF or a "no" to a save
question (the end of the input, a hang-up, a terminate signal) while lines
are modified, it first writes them to a recovery file: the output file's
name with ".hup" added, or tarnwick.hup in $HOME, and names it on standard
error.

The help command H reads tarnwick.hlp from the first of these places that
holds it: the current directory, the file named by $TARNWICK_HELP, the
program's directory, ../share/tarnwick beside the program's directory.

Exit status:
  0      a normal end; in batch mode, everything asked for was done
  1      in batch mode: a command was rejected, a save failed, or the input
         ended with unsaved changes; on a terminal: the input ended with
         unsaved changes
  2      an unknown option
  128+N  ended by signal N
  231    a fatal error was reported
)";

}  // namespace

Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (optionsEnded || argument.empty() || argument[0] != '-') {
      options.parameters.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      if (options.action == Options::Action::kEdit) options.action = Options::Action::kHelp;
    } else if (argument == "--version") {
      if (options.action == Options::Action::kEdit) options.action = Options::Action::kVersion;
    } else {
      // An unknown option wins over any other: nothing is done on a guess.
      options.action = Options::Action::kUnknown;
      options.unknown = argument;
      break;
    }
  }
  return options;
}

std::string UsageText() { return kUsage; }

std::string VersionText() {
  std::string text = std::string(kProductName) + " " + kVersion + "\n";
  text += LineEditingBuiltIn() ? "line editing at the \">\" prompt: libedit\n"
                               : "line editing at the \">\" prompt: none (built without libedit)\n";
  return text;
}

int AnswerOption(const Options& options, std::FILE* out, std::FILE* err) {
  std::string text;
  std::FILE* stream = out;
  int status = 0;
  switch (options.action) {
    case Options::Action::kHelp:
      text = UsageText();
      break;
    case Options::Action::kVersion:
      text = VersionText();
      break;
    case Options::Action::kUnknown:
      text = "tarnwick: unknown option " + options.unknown + "; try --help\n";
      stream = err;
      status = 2;
      break;
    case Options::Action::kEdit:
      return 0;
  }
  std::fputs(text.c_str(), stream);
  // A full disk or a closed pipe must not pass for success.
  if (std::fflush(stream) != 0 || std::ferror(stream)) return status == 0 ? 1 : status;
  return status;
}

}  // namespace tarnwick
