// The two datasets and subset mode: S and G, X, DX, PX, SM, SME and SMA.
// Also the two fixed code sets that subset mode adds to and takes from the
// command sets; the dispatcher keeps the blocked ones from running in subset
// mode whatever EC has done.
#pragma once

#include <initializer_list>

#include "state/state.h"

namespace tarnwick {

constexpr unsigned long long CodeMask(std::initializer_list<int> codes) {
  unsigned long long mask = 0;
  for (int code : codes) mask |= 1ULL << code;
  return mask;
}

// D, NL, SM, SAV, SA, RES, NF: they add lines, replace the table in use or
// would enter subset mode again, so they are not available in subset mode.
inline constexpr CommandSet kSubsetOnlyBlocked{CodeMask({26, 27, 38, 41, 42, 43, 44})};
// SME and SMA: available only in subset mode.
inline constexpr CommandSet kSubsetOnlyAllowed{CodeMask({39, 40})};

void StayAfterX(EditorState& state);       // S
void GoAfterX(EditorState& state);         // G
void SwitchDataset(EditorState& state);    // X
void ExchangeDatasets(EditorState& state); // DX
void CombineDatasets(EditorState& state);  // PX
void EnterSubsetMode(EditorState& state);  // SM
void LeaveSubsetMode(EditorState& state);  // SME keeps the changes, SMA drops them (by code)

}  // namespace tarnwick
