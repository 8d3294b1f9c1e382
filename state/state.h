// The editing state: everything one run of the editor works on, passed by
// reference to every command. There are no other mutable globals, so a test
// builds a fresh editor with one declaration.
#pragma once

#include <bitset>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "state/command_codes.h"
#include "state/command_record.h"
#include "state/command_row.h"
#include "state/line_store.h"
#include "state/messages.h"
#include "state/help_index.h"
#include "state/undo.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "text/text.h"

namespace tarnwick {

using CommandSet = std::bitset<code::kCount>;

enum class SortMode { kLineNumber, kKey };

// The sort settings that last from one command to the next: the order of
// the last sort, and the key of the last accepted SD, SDE or SDX (set by
// KeepSortKey at the end of their chain).
struct SortSettings {
  SortMode sortMode = SortMode::kKey;
  int sortKeyStart = 1;
  int sortKeyLength = 160;
  bool sortDescending = false;
};

// How the output file was last opened: it decides how a save writes it
// (kAppended adds the lines at its end, the others write it from scratch).
// kNotYetOpened stands only while the file is being opened.
enum class OutputStatus { kWritten, kAppended, kCreated, kNotYetOpened };
constexpr const char* StatusWord(OutputStatus status) {
  switch (status) {
    case OutputStatus::kWritten: return kWritten;
    case OutputStatus::kAppended: return kAppended;
    case OutputStatus::kCreated: return kCreated;
    case OutputStatus::kNotYetOpened: return kNotYetOpened;
  }
  return kNotYetOpened;
}

// The lines a table may hold: kMaxLines unless --max-lines says otherwise.
constexpr int kLargestMaxLines = 99999;

struct EditorState {
  // Files default to the process's own; tests hand in an in-memory set.
  explicit EditorState(Console& c, FileSystem& f = SystemFiles());
  ~EditorState();

  Console& console;
  FileSystem& files;
  // How bytes become characters, decided once from the locale at start-up.
  const Charset charset;

  // The table in use; in subset mode the subset's copies, with the full table parked.
  LineTable lines;
  // The full table, parked while subset mode works on a table of copies
  // (savedTable, savedCount: set aside, not written to disk; its count is
  // parkedTable.Count()); empty otherwise.
  LineTable parkedTable;
  bool subsetMode = false;
  int LineCount() const { return lines.Count(); }

  // The line cap of this program's run (1 to kLargestMaxLines): loading
  // stops at it, and no command makes the table longer.
  int maxLines = kMaxLines;

  CommandRecord command;
  UndoHistory history;    // of the table in use; the full table's is parked in subset mode
  LineText argumentText;  // the command line with its command word blanked out
  LineText commandLine;
  LineText pendingCommand;

  FileName inputName = kDefaultFileName;
  FileName outputName;
  FileName savedName;
  OutputStatus outputStatus = OutputStatus::kWritten;
  FileName baseDirectory;
  // Saving writes CR LF line ends only when every line end of the loaded
  // file was CR LF; a new file, or one with any other line end, gets LF.
  bool crLfLineEnds = false;
  std::string_view SavedLineEnd() const { return crLfLineEnds ? "\r\n" : "\n"; }
  // The output file as this session last read or saved it, so that a save
  // notices when another program has changed it since.
  struct FileStamp {
    std::string name;  // empty: nothing noted
    long long size = 0;
    long long modifiedNs = 0;
    unsigned long long device = 0, inode = 0;
  } outputStamp;
  // The file last loaded when the load left part of it out (lines beyond
  // the cap, the ends of cut lines, what follows an end mark): saving the
  // table over it drops that part, so it asks first. Empty name: the file
  // was read whole, or has been saved over since.
  struct UnreadPart {
    std::string name;
    unsigned long long device = 0, inode = 0;
  } notReadWhole;

  CommandSet enabledCommands;
  CommandSet disabledCommands;
  bool newFileRequested = false;
  // A command was rejected or a save failed: a script then ends with status 1.
  bool somethingFailed = false;
  // Why the command running was refused: the first reason a check or an
  // operation recorded (state/reasons.h); empty while none was.
  std::string rejectReason;
  // Why a command that ran was not carried out (NL beyond the cap, SD on lines
  // that are not contiguous, U with nothing to undo); empty when it was.
  std::string notDoneReason;
  // -s: the banner and the hint are left out. In batch mode (scriptMode)
  // the run is a script's: the console neither prompts nor echoes, changed
  // lines are not listed (echo starts off), no records read or written line
  // is shown, the file must be read whole, and no question is asked that no
  // command asked for (the memory question, the pauses).
  bool quietStart = false;
  bool scriptMode = false;
  bool restarting = false;
  // The command prompt has been shown: start-up is over.
  bool prompted = false;

  std::unique_ptr<HelpIndex> help;  // none while the help is not loaded
  SortSettings sort;
  std::mt19937 random;
  // What the mask classes make of the characters from U+0080 to U+FFFF in a
  // UTF-8 locale, found out once for each (see selection/mask.cpp).
  std::vector<uint8_t> maskClassCache;

  // The program's parameters (without the program's own name) and its path.
  std::vector<std::string> parameters;
  std::string programPath;
  std::string programFile;  // the program's own file, resolved; empty when unknown

  // Called by the command loop after each command it dispatched (also those
  // handed back by the help), with the lines settled: lets a test or the
  // fuzz harness check the state between commands. Empty: nothing called.
  std::function<void(const EditorState&)> afterCommand;
};

// The editing state of a fresh run: settings at their start values, an empty
// table, the initial command sets.
void ResetRunState(EditorState& state);
void SetInitialCommandSets(EditorState& state);

}  // namespace tarnwick
