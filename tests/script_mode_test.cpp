// A script's run (-s) on the in-memory console and files: quiet in batch
// mode, asking nothing that no command asked for, and on a terminal only
// without the banner and the hint.
#include <gtest/gtest.h>

#include <string>

#include "editor/run_program.h"
#include "platform/memory_console.h"
#include "platform/memory_files.h"
#include "platform/timing.h"
#include "state/line_store.h"
#include "tests/test_support.h"

namespace tarnwick {
namespace {

using test::kRuler;
using test::Listed;

int RunScript(MemoryConsole& console, MemoryFileSystem& files, int maxLines = kMaxLines) {
  return RunProgram(console, files, {"notes.txt"}, "/bin/tarnwick", {}, maxLines, /*script=*/true);
}

// On a terminal -s leaves out the banner and the hint, nothing else: the
// prompt, the echo and the count of the lines read stay.
TEST(ScriptMode, OnATerminalOnlyTheBannerAndTheHintGo) {
  MemoryConsole console;
  MemoryFileSystem files;
  files.SetFile("notes.txt", "one\ntwo\n");
  console.lines = {"L 1", "Q"};
  EXPECT_EQ(RunScript(console, files), 0);
  EXPECT_EQ(console.output, "\n 2 records read - notes.txt\n\n>L 1\n" + Listed(1, "one") + kRuler + ">Q\n");
}

// In batch mode: no prompt, no echo, no listing of the changed lines; a
// question a command asks is written and ends its line once answered from
// the script; the save writes no count, and Q's pause is left out.
TEST(ScriptMode, InBatchOnlyListingsAndQuestionsAreWritten) {
  MemoryConsole console;
  console.batch = true;
  MemoryFileSystem files;
  files.SetFile("notes.txt", "one\ntwo\n");
  console.lines = {"R 1 /one/ONE/", "LA", "D /none/", "Q", "y"};
  EXPECT_EQ(RunScript(console, files), 0);
  EXPECT_EQ(console.output, Listed(1, "ONE") + Listed(2, "two") + kRuler + " 0 lines deleted\n" +
                                " save current file? y/n > \n");
  EXPECT_EQ(files.Content("notes.txt"), "ONE\ntwo\n");
  EXPECT_TRUE(console.pauses.empty());
  EXPECT_EQ(console.messages, "");
}

// A file over the cap ends the run before any command: nothing is read
// from the script (the first line would have been the pause's answer),
// nothing written on standard output, the file left as it is.
TEST(ScriptMode, AFileOverTheCapEndsTheRunBeforeAnyCommand) {
  MemoryConsole console;
  console.batch = true;
  MemoryFileSystem files;
  const std::string content = "1\n2\n3\n4\n5\n";
  files.SetFile("notes.txt", content);
  console.lines = {"", "D 1-*", "SAV", "Q"};
  EXPECT_EQ(RunScript(console, files, 3), 1);
  EXPECT_EQ(console.output, "");
  EXPECT_EQ(console.messages, "tarnwick: notes.txt: 5 lines, more than 3\n");
  EXPECT_EQ(console.lines.size(), 4u);
  EXPECT_EQ(files.Content("notes.txt"), content);
}

// Later in the run the cap's message stays, but its pause is not asked: the
// next line of the script is the next command.
TEST(ScriptMode, NoPauseAfterRestoringAFileOverTheCap) {
  MemoryConsole console;
  console.batch = true;
  MemoryFileSystem files;
  files.SetFile("notes.txt", "1\n2\n3\n");
  console.lines = {"W 1", "RES", "L 1", "Q"};
  int commands = 0;
  // The file grows after the first command.
  const auto grow = [&](const EditorState&) {
    if (++commands == 1) files.SetFile("notes.txt", "1\n2\n3\n4\n5\n");
  };
  EXPECT_EQ(RunProgram(console, files, {"notes.txt"}, "/bin/tarnwick", grow, 3, /*script=*/true), 0);
  EXPECT_EQ(console.output,
            "\n Lines read have reached maximum: 3\n Any balance ignored\n\n" + Listed(1, "1") + kRuler);
  EXPECT_EQ(console.messages, "tarnwick: notes.txt has more than 3 lines; --max-lines raises the cap up to 99999\n");
}

// A recovery file newer than the file is named on standard error, so that
// standard output holds only what the script lists.
TEST(ScriptMode, AnEarlierRecoveryFileIsNamedOnStandardError) {
  constexpr long long kChristmas = 1798207380LL * 1000000000LL;  // 2026-12-25 14:03 UTC
  MemoryConsole console;
  console.batch = true;
  MemoryFileSystem files;
  files.SetFile("notes.txt", "one\n");
  files.SetModifiedTime("notes.txt", kChristmas - 3600LL * 1000000000LL);
  files.SetFile("notes.txt.hup", "ONE\n");
  files.SetModifiedTime("notes.txt.hup", kChristmas);
  console.lines = {"Q"};
  EXPECT_EQ(RunScript(console, files), 0);
  EXPECT_EQ(console.output, "");
  EXPECT_EQ(console.messages, "tarnwick: notes.txt.hup holds unsaved changes of an earlier run (" +
                                  LocalMinute(kChristmas) + "); RES does not read it, open it as a file to use it\n");
}

}  // namespace
}  // namespace tarnwick
