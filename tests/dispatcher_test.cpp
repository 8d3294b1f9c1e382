// The short forms the dispatcher rewrites before the command word is looked
// up, and the yes/no question.
#include <gtest/gtest.h>

#include "editor/dispatcher.h"
#include "editor/run_program.h"
#include "state/program_exit.h"
#include "state/prompts.h"
#include "platform/memory_console.h"
#include "platform/memory_files.h"
#include "tests/test_support.h"

namespace tarnwick {
namespace {

TEST(Dispatcher, ShortFormsRewriteTheLine) {
  struct Case {
    const char* typed;
    const char* word;
    const char* argumentText;
  } cases[] = {
      {"", "LF", "  "},
      {"l", "LF", "   1"},
      {"  L  ", "LF", "   1"},
      {"lf", "LF", "  "},
      {"LF 5", "LF", "   5"},
      {"QUIT now", "Q", " "},
      {"q", "Q", " "},
      {"HELP", "H", " "},
      {"hx", "H", " "},
      {"help sort", "H", "  sort"},
      {"h save as", "H", "  save as"},
      {"DELETE 5", "DEL", "       5"},
      {"SAVE", "SAV", "    "},
      // A line number followed by text becomes II for that line.
      {"12 hello", "II", "     001\nhello\n 12"},
      {"12", "II", "      001\n\n 12"},
      {"12      x", "II", "     001\n   x\n 12"},
      {"12345 x", "II", "     001\nx\n 12345"},
      // NL with a line number and one more word reads the word as the count.
      {"NL 5 3", "NL", "   5 > 3"},
      {"NL 1-5 -2", "NL", "   1-5 > -2"},
      {"NL 5 3 4", "NL", "   5 3 4"},
      {"NL /x/ 3", "NL", "   /x/ 3"},
      // The second word is read as the count whatever it is.
      {"NL 5 /x/new/", "NL", "   5 > /x/new/"},
      {"NL 5 >3", "NL", "   5 > >3"},
      {"NL 3 //", "NL", "   3 > //"},
  };
  // NL on a full line keeps its characters: the short form only applies when it fits.
  const std::string full = "NL 5" + std::string(155, ' ') + "3";
  {
    test::Editor editor;
    PrepareCommand(editor.state, full);
    EXPECT_EQ(editor.state.argumentText.Str(), "   5" + std::string(155, ' ') + "3");
  }
  // A line number in front of a full line keeps all its digits; the text is cut instead.
  {
    test::Editor editor;
    EXPECT_EQ(PrepareCommand(editor.state, "12 " + std::string(157, 'x')).Str(), "II");
    EXPECT_EQ(editor.state.argumentText.Str(), "     001\n" + std::string(147, 'x') + "\n 12");
  }
  for (const Case& c : cases) {
    test::Editor editor;
    const Text word = PrepareCommand(editor.state, c.typed);
    EXPECT_EQ(word.Str(), c.word) << "typed: " << c.typed;
    EXPECT_EQ(editor.state.argumentText.Str(), c.argumentText) << "typed: " << c.typed;
  }
}

TEST(Dispatcher, NewFileAloneBecomesQuitWithRestart) {
  test::Editor editor;
  EXPECT_EQ(PrepareCommand(editor.state, "nf").Str(), "Q");
  EXPECT_TRUE(editor.state.newFileRequested);
}

TEST(Prompts, YesNoReplies) {
  struct Case {
    const char* reply;
    bool yes;
  } cases[] = {{"y", true},  {"Y", true}, {"yes", true}, {"YES", true}, {"yellow", true},
               {"n", false}, {"", false}, {"x", false},  {" y", false}};
  for (const Case& c : cases) {
    test::Editor editor;
    editor.console.lines.push_back(c.reply);
    EXPECT_EQ(AskYesNo(editor.state, ""), c.yes) << "reply: " << c.reply;
  }
  for (const char* quit : {"q", "quit", "Q"}) {
    test::Editor editor;
    editor.console.lines.push_back(quit);
    try {
      AskYesNo(editor.state, "");
      ADD_FAILURE() << "no end for " << quit;
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, 0);
    }
  }
}

TEST(Prompts, TerminatingErrorEndsWithStatusByReply) {
  for (const auto& [reply, status] : {std::pair{"", 0}, std::pair{"go", 999}}) {
    test::Editor editor;
    editor.console.lines.push_back(reply);
    try {
      TerminatingError(editor.state, "Logic 6894");
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, status);
    }
    EXPECT_EQ(editor.console.output,
              std::string("\nTerminating Error: Logic 6894\nPress Enter to Halt...") + reply + "\n");
    EXPECT_EQ(editor.console.messages, status == 999 ? "Logic 6894\n" : "");
  }
}

// The command loop calls the observer once after every command it
// dispatched, the lines settled; answers to questions are no commands.
TEST(CommandLoop, CallsTheObserverAfterEachCommand) {
  MemoryConsole console;
  MemoryFileSystem files;
  files.SetFile("notes.txt", "one\ntwo\nthree\n");
  console.lines = {"D 2", "NL 1 2", "XYZ", "Q", "n"};
  struct Seen {
    int count;
    bool modified;
    bool numbered;
  };
  std::vector<Seen> seen;
  const int status = RunProgram(console, files, {"notes.txt"}, "tarnwick", [&](const EditorState& state) {
    bool numbered = true;
    for (int i = 1; i <= state.LineCount(); ++i) numbered = numbered && state.lines.Line(i).lineNumber == i;
    seen.push_back({state.LineCount(), state.command.modified, numbered});
  });
  EXPECT_EQ(status, 0);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].count, 2);
  EXPECT_EQ(seen[1].count, 4);
  EXPECT_EQ(seen[2].count, 4);  // a rejected command is observed too
  EXPECT_EQ(seen[3].count, 4);
  for (const Seen& s : seen) {
    EXPECT_TRUE(s.modified);
    EXPECT_TRUE(s.numbered);
  }
}

}  // namespace
}  // namespace tarnwick
