// The command table: one row per command word carrying the command's whole
// contract (see state/command_row.h). A new command is a new row.
#pragma once

#include <array>
#include <string_view>

#include "state/command_codes.h"
#include "state/command_row.h"
#include "state/state.h"

namespace tarnwick {

constexpr int kCommandRows = 56;
constexpr int kNotFound = code::kNotFound;  // what LookUpCommand gives for an unknown word

// Searched in order by LookUpCommand; the last row is a sentinel.
extern const std::array<CommandRow, kCommandRows> kCommandTable;

struct LookUpResult {
  int code;
  int entry;  // 1-based row of the table; 0 when none matched
};

LookUpResult LookUpCommand(std::string_view word);
// The row that carries out a code (the first row with that code and a
// name); null for kRejected.
const CommandRow* RowForCode(int code);

// Codes kept from running in subset mode whatever the command sets say: they
// add lines, replace the table in use or enter subset mode again.
bool BlockedInSubsetMode(int code);
// Codes that run only in subset mode (SME, SMA).
bool OnlyInSubsetMode(int code);

}  // namespace tarnwick
