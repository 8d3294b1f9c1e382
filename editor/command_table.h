// The command table: one row per command word with its code, the expansion
// of the short forms, the chain of argument checks and the operation. A new
// command is a new row.
#pragma once

#include <array>
#include <string_view>

#include "state/command_codes.h"
#include "state/state.h"

namespace tarnwick {

using ArgumentCheck = bool (*)(EditorState&);
using Operation = void (*)(EditorState&);

constexpr int kMaxChecks = 7;

struct CommandRow {
  const char* name;
  int code;
  const char* expansion;
  std::array<ArgumentCheck, kMaxChecks> checks;  // run in order until the first null
  Operation operation;                           // null: the command is always rejected
};

constexpr int kCommandRows = 56;
constexpr int kNotFound = code::kNotFound;  // what LookUpCommand gives for an unknown word

extern const std::array<CommandRow, kCommandRows> kCommandTable;

struct LookUpResult {
  int code;
  int entry;  // 1-based row of the table; 0 when none matched
};

LookUpResult LookUpCommand(std::string_view word);
// The row that carries out a code (the first row with that code); null for 0.
const CommandRow* RowForCode(int code);

// Codes kept from running in subset mode whatever the command sets say: they
// add lines, replace the table in use or enter subset mode again.
bool BlockedInSubsetMode(int code);

}  // namespace tarnwick
