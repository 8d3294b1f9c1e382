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
  MemoryConsole console;
  console.lines = {MemoryConsole::kInterruptKey, "R 1 /a/A/", "Q", MemoryConsole::kInterruptKey, "Q", "n"};
  EditorState state(console);
  test::AddLines(state, {"apple", "pear"});
  RunCommandLoop(state);
  EXPECT_EQ(console.output, ">\n>R 1 /a/A/\n" + test::ListedAt(1, 1, "Apple") + test::kRuler +
                                ">Q\n save current file? y/n > \n>Q\n save current file? y/n > n\n");
  EXPECT_EQ(test::Texts(state), (std::vector<std::string>{"Apple", "pear"}));
  EXPECT_EQ(state.command.code, code::kQ);
}

TEST(Interrupt, StopsAListingAsTheKillKeyDoes) {
  MemoryConsole console;
  EditorState state(console);
  test::Fill(state, 100);
  console.interrupts = 1;
  Dispatch(state, "LA");
  EXPECT_EQ(console.output, test::ListedAt(1, 1, "line 1") + test::kRuler);
  EXPECT_TRUE(test::Settled(state));
  EXPECT_EQ(state.command.code, code::kLA);
}

TEST(Interrupt, OneThatCameDuringACommandIsDroppedBeforeTheNextPrompt) {
  MemoryConsole console;
  console.lines = {"L 1-2", "Q"};
  EditorState state(console);
  test::Fill(state, 3);
  console.interrupts = 1;  // pressed while the previous command ran
  RunCommandLoop(state);
  EXPECT_EQ(console.output,
            ">L 1-2\n" + test::ListedAt(1, 1, "line 1") + test::ListedAt(2, 1, "line 2") + test::kRuler + ">Q\n");
}

}  // namespace
}  // namespace tarnwick
