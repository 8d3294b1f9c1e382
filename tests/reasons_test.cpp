// Every refusal says why: one row per reason, each run as a whole session
// on the in-memory console twice, once playing a terminal (the reason on its
// own line below the rejection line) and once batch mode (the screen as it
// always was, the reason on standard error with the line's number and the
// line as typed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/run_program.h"
#include "operations/datasets.h"
#include "platform/memory_console.h"
#include "platform/memory_files.h"
#include "state/reasons.h"
#include "state/state.h"
#include "tests/test_support.h"

namespace tarnwick {
namespace {

constexpr const char* kFile = "notes.txt";
constexpr const char* kInvalid = " invalid command\n";
constexpr const char* kSubset = "\a subset mode - command disabled (see Help Subset)\n";

struct Row {
  std::vector<std::string> setup;  // commands typed first
  std::string typed;               // the refused command
  std::string reason;
  std::vector<std::string> answers = {};  // to the refused command's questions
  // Files changed once the setup commands have run.
  void (*change)(MemoryFileSystem&) = nullptr;
};

struct Seen {
  std::string screen;    // from the refused command's echo to the next prompt
  std::string messages;  // standard error
};

std::string TenLines() {
  std::string text;
  for (int i = 1; i <= 10; ++i) text += "one line " + std::to_string(i) + "\n";
  return text;
}

Seen RunRow(const Row& row, bool batch) {
  MemoryConsole console;
  console.batch = batch;
  MemoryFileSystem files;
  files.SetFile(kFile, TenLines());
  files.SetFile("other.txt", "other\n");
  files.MakeDirectory("folder");
  files.MakeDevice("pipe", FileKind::kFifo);
  for (const std::string& line : row.setup) console.lines.push_back(line);
  console.lines.push_back(row.typed);
  for (const std::string& line : row.answers) console.lines.push_back(line);
  console.lines.push_back("Q");
  console.lines.push_back("n");
  std::size_t commands = 0;
  if (row.change != nullptr && row.setup.empty()) row.change(files);
  RunProgram(console, files, {kFile}, "/bin/tarnwick", [&](const EditorState&) {
    if (++commands == row.setup.size() && row.change != nullptr) row.change(files);
  });
  Seen run;
  const std::string echo = ">" + row.typed + "\n";
  const std::size_t start = console.output.rfind(echo);
  const std::size_t end = console.output.find("\n>Q\n", start);
  if (start != std::string::npos && end != std::string::npos) {
    run.screen = console.output.substr(start + echo.size(), end + 1 - start - echo.size());
  }
  run.messages = console.messages;
  return run;
}

void ChangeTheFile(MemoryFileSystem& files) { files.Touch(kFile, "theirs\n"); }
void MakeReadOnly(MemoryFileSystem& files) { files.SetPermissionBits(kFile, 0444); }
void RemoveTheFile(MemoryFileSystem& files) { files.Remove(kFile); }

TEST(Reasons, EveryRefusalSaysWhy) {
  const std::string longName(150, 'n');  // beyond a file name, within a command line
  const Row rows[] = {
      // The command word and the command sets.
      {{}, "XYZ 1", "no such command"},
      {{"DC D"}, "D 1", "disabled (see H DC)"},
      {{"SM"}, "D 1", "D cannot run in subset mode"},
      {{}, "SME", "SME works only in subset mode (see H SM)"},
      {{"EC SMA"}, "SMA", "not in subset mode"},
      {{}, "E x", "E takes no arguments"},
      {{}, "NF x", "NF takes no arguments"},
      {{}, "D", "D needs arguments"},
      {{}, "R 1-5 /a/b/ junk", "unexpected \"junk\""},
      // Ranges and the column number.
      {{}, "LA -3", "a range cannot start with -"},
      {{}, "LX 1-", "a range needs a number after -"},
      {{}, "LA 5-3", "a range cannot end before it starts"},
      {{}, "O 5 10", "a column number needs a text right after it"},
      // Delimited texts.
      {{}, "L /abc", "the text is not closed"},
      {{}, "R 1 /a", "the first text is not closed"},
      {{}, "R 1 /a/b", "the second text is not closed"},
      {{}, "PP 1 /a/b/c", "the third text is not closed"},
      {{}, "L //x/", "L takes one text"},
      {{}, "O 1 /a/b/c/", "O takes one or two texts"},
      {{}, "R 1 /a/b/c/", "R takes two texts"},
      {{}, "PP 1 /a/b/c/d/", "PP takes three texts"},
      {{}, "O /x/", "the text starts left of the first shown column"},
      {{}, "II /x/ 1", "the text would start left of column 1"},
      {{}, "A 1 /x/", "A needs a * in its text"},
      // Numbers.
      {{}, "12 hello", "there is no line 12"},
      {{}, "LS abc", "\"abc\" is not a count"},
      {{}, "L 5 /x/ -", "\"-\" is not a number"},
      {{}, "L 5 /x/ >", "a number must follow >"},
      {{}, "C 1-9 5-10 20", "C needs the columns a-b c (after a dashed range: >a-b c)"},
      {{}, "ML 1-5", "ML needs a source line"},
      {{}, "ML 1-5 >1x", "\"1x\" is not a line number"},
      {{}, "RT 1 >40", "the tab width must be 31 at most"},
      // The sort key.
      {{}, "SD 1 2 3", "SD takes two numbers at most"},
      {{}, "SD 0", "the key start must be 1 to 160"},
      {{}, "SD 1 0", "the key length must be 1 to 160"},
      {{}, "SD 2-* 30 4", "SD takes no line range"},
      {{}, "SD X", "the direction must be A or D"},
      // A pattern under a mask.
      {{}, "LP 1-9", "LP needs a pattern and its mask"},
      {{}, "LP 1-9 //NN/", "the pattern must be 1 to 31 characters"},
      {{}, "LP 1-9 /ab1/aa/", "the pattern and the mask differ in length"},
      {{}, "LP 1-9 /ab/ZZ/", "the mask may hold only ? A E N X a e n x"},
      {{}, "LP 1-9 /ab/NN/", "the pattern does not fit its mask at character 1"},
      // The settings and the command sets.
      {{}, "W 200", "the window column must be 1 to 159"},
      {{}, "CBC", "CBC takes one character (a blank as ' ')"},
      {{}, "DC xyz", "no such command: XYZ"},
      // Saving and restoring: the question answered no, the system's error.
      {{"R 1 /one/ONE/"}, "SAV", "the file has changed since it was read", {"n"}, ChangeTheFile},
      {{"R 1 /one/ONE/"}, "SAV", "Permission denied", {}, MakeReadOnly},
      {{}, "SA " + longName, "File name too long"},
      {{}, "SA folder", "Is a directory"},
      {{}, "SA pipe", "not a regular file"},
      {{}, "SA missing/new.txt", "No such file or directory"},
      {{}, "SA other.txt", "cancelled", {"c"}},
      {{"R 1 /one/ONE/"}, "RES", "No such file or directory", {}, RemoveTheFile},
  };
  for (const Row& row : rows) {
    const Seen terminal = RunRow(row, false);
    const Seen batch = RunRow(row, true);
    const std::string rejection = row.setup == std::vector<std::string>{"SM"} ? kSubset : kInvalid;
    // The terminal: the reason below the rejection line, nothing on standard error.
    const std::string below = rejection + "   " + row.reason + "\n";
    ASSERT_GE(terminal.screen.size(), below.size()) << row.typed << "\n" << terminal.screen;
    EXPECT_EQ(terminal.screen.substr(terminal.screen.size() - below.size()), below) << row.typed;
    EXPECT_EQ(terminal.messages, "") << row.typed;
    // Batch mode: the screen as it always was, ending with the rejection
    // line; the reason on standard error, naming the line.
    EXPECT_EQ(batch.screen, terminal.screen.substr(0, terminal.screen.size() - below.size()) + rejection) << row.typed;
    EXPECT_EQ(batch.messages,
              "tarnwick: line " + std::to_string(row.setup.size() + 1) + ": " + row.typed + ": " + row.reason + "\n")
        << row.typed;
  }
}

// Subset mode cannot be entered twice: the dispatcher keeps SM from running
// there, and the operation itself refuses with its reason too.
TEST(Reasons, OperationsRefuseWithTheirOwnReason) {
  test::Editor editor;
  test::Fill(editor.state, 3);
  const CommandRow& row = test::Row(code::kSM);
  ASSERT_TRUE(EnterSubsetMode(editor.state, row));
  EXPECT_FALSE(EnterSubsetMode(editor.state, row));
  EXPECT_EQ(editor.state.rejectReason, "already in subset mode");
}

// The first reason recorded is the one shown: the step that failed first.
TEST(Reasons, TheFirstReasonCounts) {
  test::Editor editor;
  EXPECT_FALSE(Refuse(editor.state, "first"));
  EXPECT_FALSE(Refuse(editor.state, "second"));
  EXPECT_EQ(editor.state.rejectReason, "first");
}

}  // namespace
}  // namespace tarnwick
