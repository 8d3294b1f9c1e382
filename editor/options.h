// The program's options: tarnwick [--help | --version] [--] [FILE]. They are
// answered before any console is set up, so --help and --version work the
// same from a terminal, a pipe or a script.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tarnwick {

constexpr const char* kProductName = "Tarnwick";
constexpr const char* kVersion = "3.2";

struct Options {
  enum class Action { kEdit, kHelp, kVersion, kUnknown };
  Action action = Action::kEdit;
  std::vector<std::string> parameters;  // what the editor is given: the file name
  std::string unknown;                  // the option not known (kUnknown)
};

// Every argument before "--" that begins with '-' is an option; everything
// else, and everything after "--", is a parameter.
Options ParseOptions(const std::vector<std::string>& arguments);

// Answers --help, --version or an unknown option and gives the exit status.
int AnswerOption(const Options& options, std::FILE* out, std::FILE* err);

std::string UsageText();
std::string VersionText();

}  // namespace tarnwick
