// The editing state: everything one run of the editor works on, passed by
// reference to every command. There are no other mutable globals, so a test
// builds a fresh editor with one declaration.
#pragma once

#include <bitset>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "state/command_record.h"
#include "state/line_store.h"
#include "state/help_index.h"
#include "platform/console.h"
#include "text/text.h"

namespace tarnwick {

using CommandSet = std::bitset<56>;

enum class SortMode { kLineNumber, kKey };

struct SortSettings {
  SortMode sortMode = SortMode::kKey;
  int sortKeyStart = 1;
  int sortKeyLength = 160;
  bool sortDescending = false;
};

struct EditorState {
  explicit EditorState(Console& c);
  ~EditorState();

  Console& console;
  // How bytes become characters, decided once from the locale at start-up.
  const Charset charset;

  // The table in use; in subset mode the subset's copies, with the full table parked.
  LineTable lines;
  LineTable savedLines;
  bool subsetMode = false;
  int LineCount() const { return lines.Count(); }

  CommandRecord command;
  LineText argumentText;  // the command line with its command word blanked out
  LineText commandLine;
  LineText pendingCommand;

  FileName inputName = "trial.txt";
  FileName outputName;
  FileName savedName;
  ShortText outputStatus = "written";
  FileName baseDirectory;
  // Saving writes bare LF line ends when the loaded file used only those.
  bool bareLineFeeds = false;

  CommandSet enabledCommands;
  CommandSet disabledCommands;
  bool newFileRequested = false;
  bool restarting = false;

  std::unique_ptr<HelpIndex> help;  // none while the help is not loaded
  SortSettings sort;
  std::mt19937 random;

  // The program's parameters (without the program's own name) and its path.
  std::vector<std::string> parameters;
  std::string programPath;
};

// The editing state of a fresh run: settings at their start values, an empty
// table, the initial command sets.
void ResetRunState(EditorState& state);
void SetInitialCommandSets(EditorState& state);

}  // namespace tarnwick
