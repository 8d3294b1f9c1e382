#include "operations/datasets.h"

#include <string>

#include "state/prompts.h"
#include "state/command_codes.h"
#include "selection/ranges.h"
#include "state/reasons.h"

namespace tarnwick {

namespace {

constexpr const char* kEnteringSubsetMode = " entering subset mode";
constexpr const char* kExitingSubsetMode = " exiting subset mode";
constexpr const char* kSubsetModeAbandoned = " subset mode abandoned";

}  // namespace

bool StayAfterX(EditorState& state, const CommandRow& /*row*/) {
  state.command.xStay = true;
  Tell(state, std::string(" stay in ") + DatasetName(state.command.currentDataset) + " after x-commands");
  return true;
}

bool GoAfterX(EditorState& state, const CommandRow& /*row*/) {
  state.command.xStay = false;
  Tell(state, std::string(" go to ") + DatasetName(OtherDataset(state.command.currentDataset)) + " with x-commands");
  return true;
}

bool SwitchDataset(EditorState& state, const CommandRow& /*row*/) {
  state.command.currentDataset = OtherDataset(state.command.currentDataset);
  ShowDatasetName(state, state.command.currentDataset != 0);
  return true;
}

bool ExchangeDatasets(EditorState& state, const CommandRow& /*row*/) {
  for (int i = 1; i <= state.LineCount(); ++i) {
    LineRecord& line = state.lines.Line(i);
    line.dataset = static_cast<uint8_t>(OtherDataset(line.dataset));
  }
  Tell(state, " datasets exchanged");
  return true;
}

bool CombineDatasets(EditorState& state, const CommandRow& /*row*/) {
  for (int i = 1; i <= state.LineCount(); ++i) state.lines.Line(i).dataset = 1;
  state.command.currentDataset = 1;
  Tell(state, " all lines combined to primary");
  return true;
}

bool EnterSubsetMode(EditorState& state, const CommandRow& /*row*/) {
  // A second SM would park the subset over the full table and lose it.
  if (state.subsetMode) return Refuse(state, reason::kAlreadyInSubsetMode);
  // The copies are made before anything is switched: when memory runs out
  // on the way, the editor is still in the full table as before.
  // The subset has exactly one entry per copied line and never grows.
  const int current = state.command.currentDataset;
  int count = 0;
  for (int i = 1; i <= state.lines.Count(); ++i) {
    if (state.lines.Line(i).dataset == current) ++count;
  }
  LineTable subset;
  subset.Reserve(count);
  for (int i = 1; i <= state.lines.Count(); ++i) {
    const LineRecord& source = state.lines.Line(i);
    if (source.dataset != current) continue;
    LineRecord& copy = subset.Append();
    copy.lineNumber = subset.Count();
    copy.sourceIndex = i;
    copy.text = source.text;
    copy.deleteMark = source.deleteMark;
    copy.listMark = source.listMark;
    copy.dataset = source.dataset;
  }
  state.disabledCommands = (state.disabledCommands | kSubsetOnlyBlocked) & ~kSubsetOnlyAllowed;
  state.enabledCommands = (state.enabledCommands & ~state.disabledCommands) | kSubsetOnlyAllowed;
  state.parkedTable = std::move(state.lines);
  state.subsetMode = true;
  state.lines = std::move(subset);
  Tell(state, kEnteringSubsetMode);
  return true;
}

bool LeaveSubsetMode(EditorState& state, const CommandRow& row) {
  // Without a parked full table there is nothing to return to.
  if (!state.subsetMode) return Refuse(state, reason::kNotInSubsetMode);
  ReturnFromSubset(state, row.keepsSubsetChanges);
  return true;
}

void ReturnFromSubset(EditorState& state, bool keep) {
  if (keep) {
    // Only text and dataset go back, each to the position the copy came from;
    // the subset's order and numbers stay behind.
    for (int i = 1; i <= state.LineCount(); ++i) {
      const LineRecord& copy = state.lines.Line(i);
      if (copy.sourceIndex < 1 || copy.sourceIndex > state.parkedTable.Count()) continue;
      LineRecord& target = state.parkedTable.Line(copy.sourceIndex);
      target.text = copy.text;
      target.dataset = copy.dataset;
    }
  }
  state.lines.Clear();

  CommandSet returning = kSubsetOnlyBlocked;
  returning.set(code::kSM);
  state.enabledCommands = (state.enabledCommands | returning) & ~kSubsetOnlyAllowed;
  state.disabledCommands &= ~state.enabledCommands;

  state.lines = std::move(state.parkedTable);
  state.parkedTable = LineTable{};
  state.subsetMode = false;
  Tell(state, keep ? kExitingSubsetMode : kSubsetModeAbandoned);
}

}  // namespace tarnwick
