// The two datasets and subset mode: S and G, X, DX, PX, SM, SME and SMA.
// Also the two fixed code sets that subset mode adds to and takes from the
// command sets; the dispatcher keeps the blocked ones from running in subset
// mode whatever EC has done.
#pragma once

#include <initializer_list>

#include "state/command_codes.h"
#include "state/state.h"

namespace tarnwick {

// A constant command set, built as the bits of one number.
static_assert(code::kCount <= 64);
constexpr unsigned long long CodeMask(std::initializer_list<int> codes) {
  unsigned long long mask = 0;
  for (int code : codes) mask |= 1ULL << code;
  return mask;
}

// D, NL, SM, SAV, SA, RES, NF: they add lines, replace the table in use or
// would enter subset mode again, so they are not available in subset mode.
inline constexpr CommandSet kSubsetOnlyBlocked{
    CodeMask({code::kD, code::kNL, code::kSM, code::kSAV, code::kSA, code::kRES, code::kNF})};
// SME and SMA: available only in subset mode.
inline constexpr CommandSet kSubsetOnlyAllowed{CodeMask({code::kSME, code::kSMA})};

bool StayAfterX(EditorState& state, const CommandRow& row);        // S
bool GoAfterX(EditorState& state, const CommandRow& row);          // G
bool SwitchDataset(EditorState& state, const CommandRow& row);     // X
bool ExchangeDatasets(EditorState& state, const CommandRow& row);  // DX
bool CombineDatasets(EditorState& state, const CommandRow& row);   // PX
bool EnterSubsetMode(EditorState& state, const CommandRow& row);   // SM
bool LeaveSubsetMode(EditorState& state, const CommandRow& row);   // SME keeps the changes, SMA drops them
// Back to the full table from subset mode (which must be on), with the
// subset's changes or without them.
void ReturnFromSubset(EditorState& state, bool keep);

}  // namespace tarnwick
