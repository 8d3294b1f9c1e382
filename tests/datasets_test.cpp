// The datasets and subset mode: X, DX, PX, S, G, SM, SME and SMA, driven with
// a filled-in command record, and a few commands through the dispatcher for
// what the command sets decide.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "state/command_codes.h"
#include "editor/command_table.h"
#include "operations/datasets.h"
#include "editor/dispatcher.h"
#include "state/state.h"
#include "platform/memory_console.h"
#include "tests/test_support.h"

namespace tarnwick {
namespace {

using namespace code;  // command codes by name

using test::AddLines;
using test::Datasets;
using test::Texts;
using test::Row;

// Runs the operation of code's row, as the dispatcher would once the
// arguments are read; false when the operation refuses the command.
bool Apply(EditorState& state, int code) {
  const CommandRow& row = Row(code);
  return row.operation(state, row);
}

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> texts;
  for (int i = 1; i <= n; ++i) texts.push_back("line " + std::to_string(i));
  return texts;
}

// Ten lines, 3, 5 and 9 hidden.
void AddTenWithThreeHidden(EditorState& state) { AddLines(state, Numbered(10), {1, 1, 0, 1, 0, 1, 1, 1, 0, 1}); }

std::vector<int> LineNumbers(const EditorState& state) {
  std::vector<int> numbers;
  for (int i = 1; i <= state.LineCount(); ++i) numbers.push_back(state.lines.Line(i).lineNumber);
  return numbers;
}

CommandSet Codes(std::initializer_list<int> codes) { return CommandSet(CodeMask(codes)); }

TEST(SubsetMode, HiddenLinesEditedThenKeptOrDropped) {
  for (const int leaveCode : {kSME, kSMA}) {
    SCOPED_TRACE(leaveCode == kSME ? "SME" : "SMA");
    test::Editor editor;
    AddTenWithThreeHidden(editor.state);
    editor.state.command.currentDataset = 0;  // after X

    ASSERT_TRUE(Apply(editor.state, kSM));
    EXPECT_TRUE(editor.state.subsetMode);
    EXPECT_EQ(Texts(editor.state), (std::vector<std::string>{"line 3", "line 5", "line 9"}));
    EXPECT_EQ(LineNumbers(editor.state), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(editor.state.lines.Line(1).sourceIndex, 3);
    EXPECT_EQ(editor.state.lines.Line(2).sourceIndex, 5);
    EXPECT_EQ(editor.state.lines.Line(3).sourceIndex, 9);
    EXPECT_EQ(editor.state.parkedTable.Count(), 10);

    // Subset line 2 is edited, subset line 3 moved to the primary dataset,
    // and the subset reordered (as a sort would) and renumbered.
    editor.state.lines.Line(2).text = "line five";
    editor.state.lines.Line(3).dataset = 1;
    editor.state.lines.Swap(1, 3);
    editor.state.lines.Line(1).lineNumber = 1;
    editor.state.lines.Line(3).lineNumber = 3;
    editor.state.command.modified = true;

    ASSERT_TRUE(Apply(editor.state, leaveCode));
    EXPECT_FALSE(editor.state.subsetMode);
    EXPECT_EQ(editor.state.parkedTable.Count(), 0);
    EXPECT_EQ(editor.state.command.currentDataset, 0);
    EXPECT_TRUE(editor.state.command.modified);  // SMA does not clear it either
    EXPECT_EQ(LineNumbers(editor.state), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    std::vector<std::string> texts = Numbered(10);
    std::vector<int> datasets{1, 1, 0, 1, 0, 1, 1, 1, 0, 1};
    if (leaveCode == kSME) {
      texts[4] = "line five";
      datasets[8] = 1;
    }
    EXPECT_EQ(Texts(editor.state), texts);
    EXPECT_EQ(Datasets(editor.state), datasets);
    EXPECT_EQ(editor.console.output, std::string(" entering subset mode\n") +
                                         (leaveCode == kSME ? " exiting subset mode\n" : " subset mode abandoned\n"));
  }
}

TEST(SubsetMode, EmptyDatasetGivesAnEmptySubset) {
  test::Editor editor;
  AddLines(editor.state, Numbered(4));
  editor.state.command.currentDataset = 0;
  Apply(editor.state, kSM);
  EXPECT_TRUE(editor.state.subsetMode);
  EXPECT_EQ(editor.state.LineCount(), 0);
  Apply(editor.state, kSME);
  EXPECT_FALSE(editor.state.subsetMode);
  EXPECT_EQ(Texts(editor.state), Numbered(4));
  EXPECT_EQ(Datasets(editor.state), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_FALSE(editor.state.command.modified);
}

// EC can make SME available outside subset mode and SM inside it; neither
// may then touch the table in use.
TEST(SubsetMode, LeavingWithoutEnteringAndEnteringTwiceAreRejected) {
  test::Editor editor;
  AddLines(editor.state, Numbered(3));
  EXPECT_FALSE(Apply(editor.state, kSME));
  EXPECT_EQ(Texts(editor.state), Numbered(3));

  EXPECT_TRUE(Apply(editor.state, kSM));
  EXPECT_FALSE(Apply(editor.state, kSM));
  EXPECT_EQ(editor.state.parkedTable.Count(), 3);
  Apply(editor.state, kSMA);
  EXPECT_EQ(Texts(editor.state), Numbered(3));
  EXPECT_EQ(editor.console.output, " entering subset mode\n subset mode abandoned\n");
}

TEST(SubsetMode, CommandSetsOnTheWayInAndOut) {
  test::Editor editor;
  AddLines(editor.state, Numbered(2));
  // ENC enabled by EC and LF disabled by DC before entering.
  editor.state.enabledCommands.set(kENC);
  editor.state.disabledCommands.reset(kENC);
  editor.state.enabledCommands.reset(kLF);
  editor.state.disabledCommands.set(kLF);
  const CommandSet all = CommandSet().set();  // every code, kRejected to kNotFound

  Apply(editor.state, kSM);
  const CommandSet disabledIn = Codes({kLF, kD, kNL, kSM, kSAV, kSA, kRES, kNF, kDEC});
  EXPECT_EQ(editor.state.disabledCommands, disabledIn);
  EXPECT_EQ(editor.state.enabledCommands, all & ~disabledIn);

  Apply(editor.state, kSME);
  // The blocked codes come back enabled; SME and SMA go; LF stays disabled.
  EXPECT_EQ(editor.state.disabledCommands, Codes({kLF, kDEC}));
  EXPECT_EQ(editor.state.enabledCommands, all & ~Codes({kLF, kSME, kSMA, kDEC}));
}

TEST(SubsetMode, BlockedCodesAreTheSubsetOnlyBlockedSet) {
  const std::set<int> blockedCodes = {kD, kNL, kSM, kSAV, kSA, kRES, kNF};
  for (int code = kRejected; code < kCount + 3; ++code) {
    const bool blocked = blockedCodes.count(code) == 1;
    EXPECT_EQ(BlockedInSubsetMode(code), blocked) << code;
  }
  EXPECT_FALSE(BlockedInSubsetMode(-1));
  EXPECT_FALSE(BlockedInSubsetMode(200));
}

TEST(Datasets, SwitchExchangeAndCombine) {
  test::Editor editor;
  AddLines(editor.state, Numbered(4), {1, 0, 1, 0});

  Apply(editor.state, kDX);
  EXPECT_EQ(Datasets(editor.state), (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(editor.state.command.currentDataset, 1);
  Apply(editor.state, kX);
  EXPECT_EQ(editor.state.command.currentDataset, 0);  // the same lines as before DX, now hidden
  Apply(editor.state, kX);
  EXPECT_EQ(editor.state.command.currentDataset, 1);
  Apply(editor.state, kX);
  Apply(editor.state, kPX);
  EXPECT_EQ(Datasets(editor.state), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(editor.state.command.currentDataset, 1);
  EXPECT_FALSE(editor.state.command.modified);
  EXPECT_EQ(editor.console.output,
            " datasets exchanged\n hidden dataset\n primary dataset\n hidden dataset\n"
            " all lines combined to primary\n");
}

TEST(Datasets, StayAndGoNameTheDatasets) {
  struct Case {
    int dataset;
    bool stay;
    const char* message;
  };
  const std::vector<Case> cases = {
      {1, true, " stay in primary after x-commands\n"},
      {0, true, " stay in hidden after x-commands\n"},
      {1, false, " go to hidden with x-commands\n"},
      {0, false, " go to primary with x-commands\n"},
  };
  for (const Case& c : cases) {
    test::Editor editor;
    editor.state.command.currentDataset = c.dataset;
    editor.state.command.xStay = !c.stay;
    Apply(editor.state, c.stay ? kS : kG);
    EXPECT_EQ(editor.state.command.xStay, c.stay);
    EXPECT_EQ(editor.state.command.currentDataset, c.dataset);
    EXPECT_EQ(editor.console.output, c.message);
  }
}

TEST(SubsetModeCommands, WhatTheDispatcherLetsThrough) {
  test::Editor editor;
  AddLines(editor.state, Numbered(3));

  Dispatch(editor.state, "SME");
  Dispatch(editor.state, "SM 1");
  EXPECT_FALSE(editor.state.subsetMode);
  Dispatch(editor.state, "SM");
  EXPECT_TRUE(editor.state.subsetMode);
  Dispatch(editor.state, "EC D");
  Dispatch(editor.state, "D 1");
  EXPECT_EQ(editor.state.LineCount(), 3);
  Dispatch(editor.state, "EC SM");
  Dispatch(editor.state, "SM");
  EXPECT_EQ(editor.state.parkedTable.Count(), 3);
  Dispatch(editor.state, "SMA");
  EXPECT_FALSE(editor.state.subsetMode);
  EXPECT_EQ(Texts(editor.state), Numbered(3));
  // The console plays a terminal: each rejection line is followed by its reason.
  EXPECT_EQ(editor.console.output,
            " invalid command\n   SME works only in subset mode (see H SM)\n"
            " invalid command\n   SM takes no arguments\n entering subset mode\n"
            "\a subset mode - command disabled (see Help Subset)\n   D cannot run in subset mode\n"
            "\a subset mode - command disabled (see Help Subset)\n   SM cannot run in subset mode\n"
            " subset mode abandoned\n");
}

}  // namespace
}  // namespace tarnwick
