/*
 * Turns the program's arguments into an Options record and prints the answer when that record asks
 * for something other than editing. ParseOptions reads the arguments once from left to right, then
 * checks the combination, and leaves one action that tells the caller what to do. AnswerOption
 * turns that action into a text, a stream and an exit status. It must be given a record that
 * ParseOptions has finished, since the text for an unknown option is built from the name stored
 * there.
 */
#include "editor/options.h"

#include "platform/line_editor.h"
#include "state/messages.h"
#include "state/state.h"

namespace tarnwick {

namespace {

// Printed exactly as it stands, closing newline included, so AnswerOption adds none. The limits
// and the default in the text are typed by hand and do not follow kLargestMaxLines or kMaxLines
// when those change.
constexpr const char* kUsage =
    R"(Usage: tarnwick [--help | --version] [-s] [--max-lines N] [--] [FILE]
A command-driven column and line editor for plain text files.

  FILE          the file to edit (one at most); without it the editor asks
                for the name (Enter takes trial.txt). A name without an
                extension is looked up as FILE.pgn, FILE.txt, FILE.bat,
                FILE.doc. A name that begins with '-' is given after -- or
                as ./NAME.
  -s, --script  run a file of commands, as in: tarnwick -s FILE < SCRIPT
                (FILE is needed). In batch mode standard output gets
                only what the commands write: no banner, prompt, echo of
                the lines read, listing of changed lines or records
                read/written line. FILE must open and be read
                whole, else the run ends before any command with status 1;
                a refused command or a failed save is named on standard
                error and the status is 1. On a terminal -s only leaves out
                the banner and the hint.
  --max-lines N the most lines the editor holds, 1 to 99999 (default
                16380); a longer file is read up to N lines, and saving
                over it asks first
  -h, --help    show this text and exit
  --version     show the version and exit
  --            end the options: the next argument is the file

When standard input is not a terminal, the editor runs in batch mode: the
typed lines come from standard input, and standard output shows what the
screen would, each line read written after its prompt, " invalid command"
included. Standard error gets the lines that begin with "tarnwick:": why a
command was refused ("tarnwick: line N: the line: the reason"), the
recovery file, lost output. On a terminal the reason follows " invalid
command" on the screen.

While lines are modified, a yes/no question takes only y or n (yes, no;
Q or QUIT too where it asks about quitting, meaning no); any other answer
asks again, and Ctrl-C goes back to the ">" prompt.

When the editor ends in any other way than Q, NF or a "no" to a save
question (the end of the input, a hang-up, a terminate signal) while lines
are modified, it first writes them to a new recovery file: the output
file's name with ".hup" added (".hup.1", ".hup.2", ... when that exists),
or tarnwick.hup in $HOME, and names it on standard error. A later start on
the file says when such a file is newer than the file.

The help command H reads tarnwick.hlp from the first of these places that
holds it: the current directory, the file named by $TARNWICK_HELP, the
program's directory, ../share/tarnwick beside the program's directory.

Exit status:
  0      a normal end; in batch mode, everything asked for was done
  1      in batch mode: a command was rejected, a save failed, or the input
         ended with unsaved changes; with -s also: FILE could not be read
         whole; on a terminal: the input ended with unsaved changes; and
         always: a bad file name, or not enough memory to start
  2      an unknown option, a bad --max-lines, more than one file, or -s
         without a file
  128+N  ended by signal N
  231    a fatal error was reported
)";

}  // namespace

namespace {

constexpr std::string_view kMaxLinesOption = "--max-lines";

// The value of --max-lines: digits only, 1 to kLargestMaxLines; 0 otherwise.
int MaxLinesValue(std::string_view text) {
  // Six digits at most keep the sum below 1000000, so the int cannot overflow. Leading zeros count
  // towards the six: "000500" gives 500, "0000500" gives 0. Signs and blanks are refused.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  int value = 0;
  for (const char c : text) value = value * 10 + (c - '0');
  return value <= kLargestMaxLines ? value : 0;
}

}  // namespace

// The loop only gathers what was given; the checks on combinations wait until after it, because a
// later argument can still change the outcome.
Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  bool optionsEnded = false;
  bool badMaxLines = false;
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    const std::string& argument = arguments[k];
    const std::string_view word(argument);
    // A lone "-" is not a parameter: it goes down the chain and ends as an unknown option. An
    // empty argument is a parameter and counts as a file.
    if (optionsEnded || argument.empty() || argument[0] != '-') {
      options.parameters.push_back(argument);
    } else if (word == kMaxLinesOption || word.substr(0, kMaxLinesOption.size() + 1) == "--max-lines=") {
      std::string_view value;
      if (word.size() > kMaxLinesOption.size()) {
        // Skips the name and the "=", 12 characters: "--max-lines=500" leaves "500". With nothing
        // after the "=" the value is empty, which MaxLinesValue refuses.
        value = word.substr(kMaxLinesOption.size() + 1);
      } else if (k + 1 < arguments.size()) {
        // The next argument is taken whatever it looks like, and stepping k keeps it from being
        // read again as an option: in "--max-lines -s" the "-s" is a bad count and does not turn
        // script mode on.
        value = arguments[++k];
      }
      options.maxLines = MaxLinesValue(value);
      if (options.maxLines == 0) badMaxLines = true;
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-s" || argument == "--script") {
      options.script = true;
    } else if (argument == "--help" || argument == "-h") {
      // The first of --help and --version holds, since the action is changed only while it is
      // still kEdit.
      if (options.action == Options::Action::kEdit) options.action = Options::Action::kHelp;
    } else if (argument == "--version") {
      if (options.action == Options::Action::kEdit) options.action = Options::Action::kVersion;
    } else {
      // An unknown option wins over any other: nothing is done on a guess.
      options.action = Options::Action::kUnknown;
      // Only the first unknown option is named, as the loop stops here.
      options.unknown = argument;
      break;
    }
  }
  if (options.action == Options::Action::kEdit && badMaxLines) options.action = Options::Action::kBadMaxLines;
  if (options.action == Options::Action::kEdit && options.parameters.size() > 1) {
    options.action = Options::Action::kTooManyFiles;
  }
  if (options.action == Options::Action::kEdit && options.script && options.parameters.empty()) {
    options.action = Options::Action::kScriptWithoutFile;
  }
  // A refused count has left 0 here; the default takes its place.
  if (options.maxLines == 0) options.maxLines = kMaxLines;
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
    case Options::Action::kHelp: text = UsageText(); break;
    case Options::Action::kVersion: text = VersionText(); break;
    case Options::Action::kUnknown:
      text = "tarnwick: unknown option " + options.unknown + "; try --help\n";
      stream = err;
      status = 2;
      break;
    case Options::Action::kTooManyFiles:
    case Options::Action::kBadMaxLines:
    case Options::Action::kScriptWithoutFile:
      text = std::string(options.action == Options::Action::kTooManyFiles  ? kOneFileAtMost
                         : options.action == Options::Action::kBadMaxLines ? kBadMaxLines
                                                                           : kScriptNeedsFile) +
             "\n";
      stream = err;
      status = 2;
      break;
    // There is nothing to answer when editing, so neither stream is touched.
    case Options::Action::kEdit: return 0;
  }
  // The text may only reach the stream's buffer here, so a failed write can show first at the
  // flush below. Help and version then give 1 instead of 0, while a usage error keeps its 2.
  std::fputs(text.c_str(), stream);
  // A full disk or a closed pipe must not pass for success.
  if (std::fflush(stream) != 0 || std::ferror(stream)) return status == 0 ? 1 : status;
  return status;
}

}  // namespace tarnwick
