// Ctrl-C inside the program, through the in-memory console: at a prompt it
// drops the typed line and asks again, during a listing it stops the listing,
// and one that came while a command ran does not reach the next command.
#include <gtest/gtest.h>

#include "editor/dispatcher.h"
#include "platform/memory_console.h"
#include "selection/listing.h"
#include "state/command_codes.h"
#include "tests/test_support.h"

namespace tarnwick {
namespace {

// At the save question, with the change unsaved, it drops the command: Q
// does not end, and the ">" prompt comes again.
TEST(Interrupt, AtAPromptTheLineIsDroppedAndThePromptComesAgain) {
  test::Editor editor;
  editor.console.lines = {MemoryConsole::kInterruptKey, "R 1 /a/A/", "Q", MemoryConsole::kInterruptKey, "Q", "n"};
  test::AddLines(editor.state, {"apple", "pear"});
  RunCommandLoop(editor.state);
  EXPECT_EQ(editor.console.output, ">\n>R 1 /a/A/\n" + test::ListedAt(1, 1, "Apple") + test::kRuler +
                                       ">Q\n save current file? y/n > \n>Q\n save current file? y/n > n\n");
  EXPECT_EQ(test::Texts(editor.state), (std::vector<std::string>{"Apple", "pear"}));
  EXPECT_EQ(editor.state.command.code, code::kQ);
}

TEST(Interrupt, StopsAListingAsTheKillKeyDoes) {
  test::Editor editor;
  test::Fill(editor.state, 100);
  editor.console.interrupts = 1;
  Dispatch(editor.state, "LA");
  EXPECT_EQ(editor.console.output, test::ListedAt(1, 1, "line 1") + test::kRuler);
  EXPECT_TRUE(test::Settled(editor.state));
  EXPECT_EQ(editor.state.command.code, code::kLA);
}

TEST(Interrupt, OneThatCameDuringACommandIsDroppedBeforeTheNextPrompt) {
  test::Editor editor;
  editor.console.lines = {"L 1-2", "Q"};
  test::Fill(editor.state, 3);
  editor.console.interrupts = 1;  // pressed while the previous command ran
  RunCommandLoop(editor.state);
  EXPECT_EQ(editor.console.output,
            ">L 1-2\n" + test::ListedAt(1, 1, "line 1") + test::ListedAt(2, 1, "line 2") + test::kRuler + ">Q\n");
}

}  // namespace
}  // namespace tarnwick
