// The program's options: tarnwick [--help | --version] [-s] [--max-lines N]
// [--] [FILE]. They are answered before any console is set up, so --help,
// --version and every usage error work the same from a terminal, a pipe or
// a script.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "state/line_store.h"

namespace tarnwick {

constexpr const char* kProductName = "Tarnwick";
constexpr const char* kVersion = "3.2";

struct Options {
  // kTooManyFiles: more than one parameter; kBadMaxLines: --max-lines
  // without a number from 1 to 99999; kScriptWithoutFile: -s without a file,
  // whose name the dialogue would otherwise take from the script.
  enum class Action { kEdit, kHelp, kVersion, kUnknown, kTooManyFiles, kBadMaxLines, kScriptWithoutFile };
  Action action = Action::kEdit;
  std::vector<std::string> parameters;  // what the editor is given: the file name
  std::string unknown;                  // the option not known (kUnknown)
  int maxLines = kMaxLines;             // the line cap, --max-lines N or --max-lines=N
  bool script = false;                  // -s or --script: running a file of commands
};

// Every argument before "--" that begins with '-' is an option; everything
// else, and everything after "--", is a parameter. An unknown option wins
// over every other answer, --help and --version over the usage errors.
Options ParseOptions(const std::vector<std::string>& arguments);

// Answers --help, --version or an unknown option and gives the exit status.
int AnswerOption(const Options& options, std::FILE* out, std::FILE* err);

std::string UsageText();
std::string VersionText();

}  // namespace tarnwick
