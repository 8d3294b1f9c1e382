// The record of the command being executed (cleared before every command)
// followed by the settings that survive from one command to the next.
#pragma once

#include <bitset>
#include <cstdint>

#include "state/command_codes.h"
#include "text/text.h"

namespace tarnwick {

struct CommandArguments {
  int code = code::kRejected;  // the code of the command running; kRejected when refused
  int enteredCode = 0;         // what the command word looked up to before the enabled test
  int firstLine = 0;           // 0 = no range given
  int lastLine = 0;
  // The relative cells the delimited texts were typed in (see
  // text/cells.h); behind a column number, columns counted from it. C keeps
  // its three column numbers here.
  int text1Start = 0, text1End = 0;
  int text2Start = 0, text2End = 0;
  int text3Start = 0, text3End = 0;
  int number1 = 0;  // column written in front of the delimited texts
  int number2 = 0;  // signed number
  int number3 = 0;  // unsigned count
  LineText text1, text2, text3;
  bool text1Empty = false;
  // The positions of the argument text at which a tab was typed. The range
  // parser blanks a tab that separates, but the terminal showed it up to
  // its next tab stop, and the texts after it stand where it showed them.
  std::bitset<kLineCapacity + 1> typedTabs;
  int replaceMode = 0;  // RA: 0 undecided, 1 direct, 2 two-step
  // SD, SDE, SDX: the key as typed; it becomes the lasting sort settings
  // (EditorState::sort) only once the whole chain has accepted the command.
  int sortKeyStart = 0, sortKeyLength = 0;
  bool sortDescending = false;
};

struct CommandSettings {
  int windowColumn = 1;  // 1..159
  int currentLine = 1;
  Char fillChar = '-';
  bool echo = true;
  bool modified = false;
  int currentDataset = 1;  // 1 primary, 0 hidden
  bool xStay = false;
};

struct CommandRecord : CommandArguments, CommandSettings {};

// Clears the per-command part and keeps the settings.
inline void ResetCommandRecord(CommandRecord& record) { static_cast<CommandArguments&>(record) = CommandArguments{}; }

}  // namespace tarnwick
