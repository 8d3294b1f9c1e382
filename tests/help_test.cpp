// The help: loading the help file into the index, choosing and paging
// topics, the replies at a page prompt, and the shipped help file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "editor/command_table.h"
#include "state/program_exit.h"
#include "state/state.h"
#include "help/help_loader.h"
#include "help/help_pager.h"
#include "platform/memory_console.h"
#include "tests/scratch_files.h"
#include "tests/test_support.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

using code::kH;
using code::kL;
using test::Row;

// A help-file line: the shown text in columns 1-74, the keyword field after it.
std::string Line(const std::string& text, const std::string& keyword = "") {
  if (keyword.empty()) return text;
  std::string line = text;
  line.resize(74, ' ');
  return line + keyword;
}

std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string s;
  for (const std::string& line : lines) s += line + end;
  return s;
}

// A scratch directory for one test.
class TempDir : public test::ScratchDir {
 public:
  TempDir() : ScratchDir("help") {}
};

// Runs with the current directory in dir, where H looks for its file.
class InDirectory {
 public:
  explicit InDirectory(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~InDirectory() { fs::current_path(old_); }

 private:
  fs::path old_;
};

std::unique_ptr<HelpIndex> Load(EditorState& state, const std::string& file) {
  return LoadHelpIndex(state, nullptr, file.c_str());
}

const std::string kPreamble = Lines({"Tarnwick help", "IMPORTANT: columns matter"});

TEST(HelpLoader, ColumnsKeywordsAndLineEnds) {
  TempDir dir;
  test::Editor editor(SystemFiles());
  const std::string file =
      dir.Write("h.hlp", "skipped\r" + Lines({"the IMPORTANT line", "after it, skipped too"}, "\n") +
                             Line("title never shown", "^FIRST") + "\r\n" +    //
                             "text with trailing blanks    \r" +               // bare CR
                             std::string(74, ' ') + "\n" +                     // blanks only: no text
                             Line("a\tb", "^T") + "\r\n" +                     // the tab moves the keyword field
                             "\tc" + std::string(65, ' ') + "^TAB" + "\r\n" +  // the tab counts 8 columns
                             Line("keyword with blanks", "^A ^B   ") + "\r\n" +
                             Line("too long", "!PAG" + std::string(20, ' ') + "ignored") + "\r\n" +
                             Line("blank keyword", "    ") + "\r\n" + Line("last", "!END"));  // no line end at the end
  const auto index = Load(editor.state, file);
  ASSERT_TRUE(index);
  struct Expected {
    std::optional<std::string> text;
    std::string keyword;
  };
  const std::vector<Expected> expected = {
      {std::nullopt, "^FIRST"},
      {"text with trailing blanks", ""},
      {std::nullopt, ""},
      {"a       b", ""},  // columns 75-94 now hold the end of the padding and "^T"
      {"        c", "^TAB"},
      {"keyword with blanks", "^A ^B   "},
      {"too long", "!PAG" + std::string(16, ' ')},
      {"blank keyword", ""},
      {"last", "!END"},
  };
  ASSERT_EQ(index->Count(), static_cast<int>(expected.size()));
  for (int i = 1; i <= index->Count(); ++i) {
    const HelpEntry& entry = *index->entries[static_cast<std::size_t>(i - 1)];
    SCOPED_TRACE(i);
    EXPECT_EQ(entry.text, expected[static_cast<std::size_t>(i - 1)].text);
    if (i != 4) {
      EXPECT_EQ(entry.keyword.Str(), expected[static_cast<std::size_t>(i - 1)].keyword);
    }
  }
  EXPECT_EQ(index->entries[3]->keyword.Str(), std::string(6, ' ') + "^T");
  EXPECT_EQ(editor.console.output, "");  // nothing to report
}

TEST(HelpLoader, WhereTheIndexStarts) {
  TempDir dir;
  test::Editor editor(SystemFiles());
  // A "^" in the text columns starts the index, with an empty keyword.
  auto index = Load(editor.state, dir.Write("a.hlp", kPreamble + Lines({"see ^ here", Line("x", "!END")})));
  ASSERT_TRUE(index);
  ASSERT_EQ(index->Count(), 2);
  EXPECT_FALSE(index->entries[0]->text);
  EXPECT_EQ(index->entries[0]->keyword.Str(), "");
  // A first "^" line that is the last line gives a second, empty entry.
  index = Load(editor.state, dir.Write("b.hlp", kPreamble + Lines({"not yet", Line("", "^ONLY")})));
  ASSERT_TRUE(index);
  ASSERT_EQ(index->Count(), 2);
  EXPECT_FALSE(index->entries[1]->text);
  EXPECT_EQ(index->entries[1]->keyword.Str(), "");
}

TEST(HelpLoader, FilesThatDoNotLoad) {
  const std::string damaged = "\a help file missing or damaged\n\n Press Enter to continue... \n";
  struct Case {
    const char* what;
    std::optional<std::string> content;  // none: no file at all
    std::string output;
  };
  const std::vector<Case> cases = {
      {"no file", std::nullopt, ""},
      {"empty file", "", damaged},
      {"no IMPORTANT", Lines({"important", Line("x", "^X"), Line("y", "!END")}), damaged},
      {"IMPORTANT is the last line", Lines({"one", "IMPORTANT"}), damaged},
      {"no caret line after IMPORTANT", Lines({"IMPORTANT", "text", Line("y", "!END")}), ""},
      {"caret only before IMPORTANT", Lines({Line("x", "^X"), "IMPORTANT", "y"}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    test::Editor editor(SystemFiles());
    editor.console.lines = {"", "", ""};
    const std::string file = c.content ? dir.Write("h.hlp", *c.content) : (dir.Path() / "none.hlp").string();
    EXPECT_FALSE(Load(editor.state, file));
    EXPECT_EQ(editor.console.output, c.output);
  }
}

TEST(HelpLoader, AtMost1095Entries) {
  TempDir dir;
  std::vector<std::string> lines = {Line("", "^FIRST")};
  while (lines.size() < 1094) lines.push_back("line " + std::to_string(lines.size()));
  lines.push_back(Line("last", "!END"));
  {
    test::Editor editor(SystemFiles());
    const auto index = Load(editor.state, dir.Write("full.hlp", kPreamble + Lines(lines)));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->Count(), 1095);
  }
  lines.push_back("one more");
  dir.Write("tarnwick.hlp", kPreamble + Lines(lines));
  InDirectory here(dir.Path());
  test::Editor editor(SystemFiles());
  editor.console.lines = {""};  // Enter at "Press Enter to Halt..."
  EXPECT_THROW(HelpCommand(editor.state, Row(kH)), ProgramExit);
  EXPECT_FALSE(editor.state.help);
  EXPECT_NE(editor.console.output.find("Terminating Error: help is full (MaxDocStrs)\n"), std::string::npos);
}

const std::string kSmallHelp =
    kPreamble + Lines({Line("", "^?"), Line("intro", "!END"), Line("first topic", "^FIRST"), Line("done", "!END")});

const std::string kNotFound =
    "\"Help\" cannot be loaded\n looked for the help file in:\n   tarnwick.hlp (in the current directory)\n   "
    "$TARNWICK_HELP is not set\n";

TEST(HelpCommand, LoadsOnceUntilReleased) {
  TempDir dir;
  InDirectory here(dir.Path());
  unsetenv(kHelpVariable);
  test::Editor editor(SystemFiles());

  HelpCommand(editor.state, Row(kH));  // no help file yet
  EXPECT_EQ(editor.console.output, kNotFound);
  EXPECT_FALSE(editor.state.help);

  dir.Write("tarnwick.hlp", kSmallHelp);
  HelpCommand(editor.state, Row(kH));  // tries again
  ASSERT_TRUE(editor.state.help);
  const HelpIndex* loaded = editor.state.help.get();
  fs::remove(dir.Path() / "tarnwick.hlp");
  editor.console.output.clear();
  HelpCommand(editor.state, Row(kH));  // uses the loaded index
  EXPECT_EQ(editor.state.help.get(), loaded);
  EXPECT_EQ(editor.console.output, "\n intro\n\n");
  editor.state.help = LoadHelpIndex(editor.state, std::move(editor.state.help), "none.hlp");  // kept, nothing read
  EXPECT_EQ(editor.state.help.get(), loaded);
  EXPECT_TRUE(ReleaseHelp(editor.state, Row(kL)));
  EXPECT_FALSE(editor.state.help);
  EXPECT_TRUE(ReleaseHelp(editor.state, Row(kL)));  // nothing loaded: still passes
  editor.console.output.clear();
  HelpCommand(editor.state, Row(kH));
  EXPECT_EQ(editor.console.output, kNotFound);
}

TEST(HelpFilePlaces, CurrentDirectoryVariableProgramDirectoryInstalledData) {
  const struct {
    std::string programFile;
    const char* variable;
    std::vector<std::string> places;
  } cases[] = {
      {"", nullptr, {"tarnwick.hlp"}},
      {"", "", {"tarnwick.hlp"}},
      {"", "/etc/my.hlp", {"tarnwick.hlp", "/etc/my.hlp"}},
      {"/opt/tw/bin/tarnwick",
       "my.hlp",
       {"tarnwick.hlp", "my.hlp", "/opt/tw/bin/tarnwick.hlp", "/opt/tw/share/tarnwick/tarnwick.hlp"}},
      {"/tarnwick", nullptr, {"tarnwick.hlp", "/tarnwick.hlp", "/share/tarnwick/tarnwick.hlp"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HelpFilePlaces(c.programFile, c.variable), c.places) << c.programFile;
  }
}

// The first place that holds a help file is the one read; one that is
// damaged is reported and not passed over.
TEST(HelpCommand, ReadsTheFirstPlaceThatHoldsAFile) {
  TempDir dir;
  InDirectory here(dir.Path());
  fs::create_directories(dir.Path() / "bin");
  fs::create_directories(dir.Path() / "share" / "tarnwick");
  dir.Write("share/tarnwick/tarnwick.hlp", kPreamble + Lines({Line("", "^?"), Line("installed", "!END")}));
  const std::string variable = dir.Write("named.hlp", kPreamble + Lines({Line("", "^?"), Line("named", "!END")}));
  const std::string program = (dir.Path() / "bin" / "tarnwick").string();

  const auto shown = [&](const char* value) {
    if (value == nullptr) {
      unsetenv(kHelpVariable);
    } else {
      setenv(kHelpVariable, value, 1);
    }
    test::Editor editor(SystemFiles());
    editor.state.programFile = program;
    HelpCommand(editor.state, Row(kH));
    return editor.console.output;
  };
  EXPECT_EQ(shown(nullptr), "\n installed\n\n");
  EXPECT_EQ(shown(variable.c_str()), "\n named\n\n");
  dir.Write("bin/tarnwick.hlp", kPreamble + Lines({Line("", "^?"), Line("beside", "!END")}));
  EXPECT_EQ(shown(nullptr), "\n beside\n\n");
  dir.Write("tarnwick.hlp", "no preamble end\n");
  test::Editor editor(SystemFiles());
  editor.console.lines = {""};
  editor.state.programFile = program;
  HelpCommand(editor.state, Row(kH));
  EXPECT_FALSE(editor.state.help);
  EXPECT_EQ(editor.console.output,
            "\a help file missing or damaged\n\n Press Enter to continue... \n\"Help\" cannot be loaded\n");
  unsetenv(kHelpVariable);
}

// A console that also shows where the pager moves the cursor.
class CursorConsole : public MemoryConsole {
 public:
  void Clear() override {
    output += "[clear]";
    MemoryConsole::Clear();
  }
  void MoveCursor(int column, int r) override {
    output += "[move " + std::to_string(column) + "," + std::to_string(r) + "]";
    MemoryConsole::MoveCursor(column, r);
  }
  void ClearToEndOfLine() override { output += "[erase]"; }
};

struct IndexLine {
  std::optional<std::string> text;
  std::string keyword;
};

std::unique_ptr<HelpIndex> MakeIndex(const std::vector<IndexLine>& lines) {
  auto index = std::make_unique<HelpIndex>();
  for (const IndexLine& line : lines) {
    auto entry = std::make_unique<HelpEntry>();
    entry->text = line.text;
    entry->keyword = line.keyword;
    index->entries.push_back(std::move(entry));
  }
  return index;
}

std::vector<std::string> Keywords(const HelpIndex& index) {
  std::vector<std::string> keywords;
  for (const auto& entry : index.entries) keywords.push_back(entry->keyword.Str());
  return keywords;
}

const std::string kPrompt = " type \"h\" for more, a keyword, or press enter to exit) > ";

// Runs ShowHelp for a typed argument with the given replies; gives the output
// and the next command.
struct HelpRun {
  std::string output;
  std::string next;
  std::optional<int> exitStatus;
};

HelpRun RunHelp(HelpIndex& index, const std::string& argument, const std::vector<std::string>& replies = {},
                int pageLines = Console::kPageLines) {
  test::EditorOn<CursorConsole> editor;
  editor.console.pageLines = pageLines;
  editor.console.lines.assign(replies.begin(), replies.end());
  Text argumentText(argument);
  LineText next = "left over";
  HelpRun run;
  try {
    ShowHelp(editor.state, index, argumentText, next);
  } catch (const ProgramExit& exit) {
    run.exitStatus = exit.status;
  }
  run.output = editor.console.output;
  run.next = next.Str();
  return run;
}

TEST(ShowHelp, ChoosesTheShortestKeywordAndRetries) {
  auto index = MakeIndex({
      {std::nullopt, "^?^ALL"},
      {"intro", "!END"},
      {"saveas", "^SAVEAS"},
      {"saveas end", "!END"},
      {"save", "^SAVE^SAV"},
      {"save end", "!END"},
      {"one", "^ZA^ZB"},
      {"one end", "!END"},
      {"two", "^ZB^ZA"},
      {"two end", "!END"},
      {"lower", "^low"},
      {"lower end", "!END"},
  });
  struct Case {
    std::string argument;
    std::string shown;  // the first line of the topic; empty: none found
  };
  const std::vector<Case> cases = {
      {"", "intro"},                            // the shortest first keyword, the earliest on ties
      {"   ", "intro"},     {"save", "save"},   // ^SAVE is shorter than ^SAVEAS
      {" Save ", "save"},                       // squashed and in capitals
      {"saveas", "saveas"}, {"SAVEX", "save"},  // not found: SAV
      {"sav e", "save"},                        // "SAV E" not found: SAV
      {"za", "one"},                            // equal lengths: the earlier topic
      {"zb", "one"},        {"low", ""},        // keywords in small letters are never found
      {"LOW", ""},          {"nothing", ""},    // NOT is not found either
      {"xyz", ""},                              // three characters: no retry
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const HelpRun run = RunHelp(*index, c.argument);
    if (c.shown.empty()) {
      EXPECT_EQ(run.output, " no help found - try: \"H topics\"\n");
    } else {
      EXPECT_EQ(run.output.substr(0, 10 + c.shown.size()), "[clear]\n " + c.shown + "\n");
    }
    EXPECT_EQ(run.next, "");
  }
}

// A key that finds nothing, also after the retry, first lists the keywords
// that begin with its first two letters, or else with its first letter.
TEST(ShowHelp, AKeyNotFoundListsTheTopicsOfItsFirstLetters) {
  auto index = MakeIndex({
      {std::nullopt, "^?^ALL"},
      {"intro", "!END"},
      {"save", "^SAVE^SAV"},
      {"save end", "!END"},
      {"sample", "^SAMPLE  "},  // blanks after the last keyword are no part of it
      {"sample end", "!END"},
      {"saveas", "^SA^SAVEAS"},
      {"saveas end", "!END"},
      {"again", "^SAV"},  // listed once
      {"again end", "!END"},
      {"small", "^Sample^sa"},  // never found, so never listed
      {"small end", "!END"},
      {"w", "^WA^WB^WC^WD^WE^WF"},
      {"w", "^WG^WH^WI^WJ^WK^WL"},
      {"w", "^WM^WN^WO^WP^WQ^WR"},
      {"w", "^WS^WT^WU^WV^WW^WX"},
      {"w", "^WY^WZ^W0^W1^W2^W3"},
      {"w end", "!END"},
  });
  const std::string noHelp = " no help found - try: \"H topics\"\n";
  const std::string sa = " topics beginning with SA: SA SAMPLE SAV SAVE SAVEAS\n";
  struct Case {
    std::string argument;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"sax", sa + noHelp},
      {"saxophone", sa + noHelp},  // SAX not found either
      {" Sa-", sa + noHelp},
      {"sx", " topics beginning with S: SA SAMPLE SAV SAVE SAVEAS\n" + noHelp},
      {"s y", " topics beginning with S: SA SAMPLE SAV SAVE SAVEAS\n" + noHelp},
      {"q", noHelp},  // no topic begins with Q: nothing more
      {"qqqq", noHelp},
      {"?x", " topics beginning with ?: ?\n" + noHelp},
      // A list longer than a listing line goes on under its first keyword.
      {"w-", " topics beginning with W: W0 W1 W2 W3 WA WB WC WD WE WF WG WH WI WJ WK WL WM\n" + std::string(25, ' ') +
                 " WN WO WP WQ WR WS WT WU WV WW WX WY WZ\n" + noHelp},
      {"save", "[clear]\n save\n save end\n\n"},  // found: no list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(RunHelp(*index, c.argument).output, c.output);
  }
}

TEST(ShowHelp, AllModeRunsOnAndIsUndoneHoweverHelpIsLeft) {
  auto index = MakeIndex({
      {std::nullopt, "^?"},
      {"intro", "!END"},
      {"all", "^ALL"},
      {"all end", "!END"},
      {"b", "^B"},
      {"b end", "!END" + std::string(16, ' ')},  // the marker at the end of a full field
      {"c", "^C"},
      {"c end", "!END"},
  });
  const std::vector<std::string> loaded = Keywords(*index);
  const std::string firstPage = "[clear]\n all\n all end\n\n" + kPrompt;

  HelpRun run = RunHelp(*index, "all", {"h", "h"});
  EXPECT_EQ(run.output,
            firstPage + "h\n[move 0,4][erase] b\n b end\n\n" + kPrompt + "h\n[move 0,7][erase] c\n c end\n\n");
  EXPECT_EQ(Keywords(*index), loaded);

  run = RunHelp(*index, "ALL", {""});  // Enter at the first page prompt
  EXPECT_EQ(run.output, firstPage + "\n");
  EXPECT_EQ(Keywords(*index), loaded);

  run = RunHelp(*index, "ALLES", {"q", "n"});  // the retry with ALL, left by ending the program
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(Keywords(*index), loaded);

  run = RunHelp(*index, "b");  // the topic ends at its own end again
  EXPECT_EQ(run.output, "[clear]\n b\n b end\n\n");
}

TEST(ShowHelp, PagesOf27And28Lines) {
  for (const int length : {26, 27, 28}) {
    SCOPED_TRACE(length);
    std::vector<IndexLine> lines = {{std::nullopt, "^?"}, {"topic", ""}};
    while (static_cast<int>(lines.size()) < length) lines.push_back({std::nullopt, ""});
    lines.push_back({"page end", "!PAG"});
    lines.push_back({"last", "!END"});
    auto index = MakeIndex(lines);
    const HelpRun run = RunHelp(*index, "", {"h"});
    std::string page = " topic\n" + std::string(static_cast<std::size_t>(length - 2), '\n') + " page end\n";
    if (length <= 27) page += "\n";
    const int promptRow = 2 + length + (length <= 27 ? 1 : 0);
    EXPECT_EQ(run.output,
              "[clear]\n" + page + kPrompt + "h\n[move 0," + std::to_string(promptRow - 1) + "][erase] last\n\n");
  }
}

// A terminal too short for a page shows it in parts that leave room for the
// empty line and the prompt; each part asks as a page end does. A full
// terminal shows the same page whole.
TEST(ShowHelp, PagesInPartsThatFitAShortTerminal) {
  std::vector<IndexLine> lines = {{std::nullopt, "^?"}};
  for (int i = 1; i <= 11; ++i) lines.push_back({"line " + std::to_string(i), i == 11 ? "!PAG" : ""});
  lines.push_back({"end 1", ""});
  lines.push_back({"end 2", "!END"});
  auto index = MakeIndex(lines);
  auto shown = [](int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += " line " + std::to_string(i) + "\n";
    return text;
  };
  // Rows: the cleared screen's empty line, five lines, an empty line, the prompt.
  HelpRun run = RunHelp(*index, "", {"h", "h", "h"}, 5);
  EXPECT_EQ(run.output, "[clear]\n" + shown(1, 5) + "\n" + kPrompt + "h\n[move 0,7][erase]" + shown(6, 10) + "\n" +
                            kPrompt + "h\n[move 0,13][erase]" + shown(11, 11) + "\n" + kPrompt +
                            "h\n[move 0,15][erase] end 1\n end 2\n\n");
  // A reply other than h at a part prompt leaves as at a page end.
  run = RunHelp(*index, "", {"copy"}, 5);
  EXPECT_EQ(run.output, "[clear]\n" + shown(1, 5) + "\n" + kPrompt + "copy\n");
  EXPECT_EQ(run.next, "H COPY");
  run = RunHelp(*index, "", {"h"});
  EXPECT_EQ(run.output, "[clear]\n" + shown(1, 11) + "\n" + kPrompt + "h\n[move 0,13][erase] end 1\n end 2\n\n");
}

TEST(ShowHelp, RepliesAtThePagePrompt) {
  auto index = MakeIndex({{std::nullopt, "^?"}, {"page 1", "!PAG"}, {"page 2", "!END"}});
  const std::string firstPage = "[clear]\n page 1\n\n" + kPrompt;
  struct Case {
    std::string reply;
    std::string next;
  };
  const std::vector<Case> cases = {
      {"", ""},           {"copy", "H COPY"}, {"  Copy  ", "H COPY"}, {"help save", "HELP SAVE"},
      {"h   sa", "H SA"}, {"x y", ""},        {"h a b", ""},          {"HH", "H HH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    const HelpRun run = RunHelp(*index, "", {c.reply});
    EXPECT_EQ(run.output, firstPage + c.reply + "\n");
    EXPECT_EQ(run.next, c.next);
  }
  for (const char* reply : {"h", " H "}) {
    const HelpRun run = RunHelp(*index, "", {reply});
    EXPECT_EQ(run.output, firstPage + reply + "\n[move 0,3][erase] page 2\n\n");
  }

  const std::string question = "\n exit from help to save file? y/n > ";
  HelpRun run = RunHelp(*index, "", {"q", "y"});
  EXPECT_EQ(run.output, firstPage + "q\n" + question + "y\n");
  EXPECT_FALSE(run.exitStatus);
  EXPECT_EQ(run.next, "");
  for (const char* answer : {"n", "", "q", "x"}) {
    SCOPED_TRACE(answer);
    run = RunHelp(*index, "", {"Quit", answer});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, firstPage + "Quit\n" + question + answer + "\n");
  }
}

// The page prompt asks the terminal for the cursor's row; keys typed ahead
// arrive before its answer and must reach the reply, in order, while the
// answer is neither shown nor read as typed.
TEST(ShowHelp, KeysTypedBeforeTheCursorAnswerAreTheReply) {
  auto index = MakeIndex(
      {{std::nullopt, "^?"}, {"page 1", "!PAG"}, {"page 2", "!END"}, {std::nullopt, "^SORT"}, {"sorting", "!END"}});
  const std::string firstPage = "[clear]\n page 1\n\n" + kPrompt;
  struct Case {
    std::string arriving;  // during the cursor query
    std::vector<std::string> typedLater;
    std::string output;
    std::string next;
  };
  const std::vector<Case> cases = {
      // The topic typed ahead is the reply; the answer goes nowhere.
      {"SORT\n\x1b[27;58R", {}, firstPage + "SORT\n", "H SORT"},
      // The answer's row places the next page, the h before it turns the page.
      {"h\n\x1b[12;58R", {}, firstPage + "h\n[move 0,11][erase] page 2\n\n", ""},
      // A part of the reply typed ahead, the rest after the answer.
      {"so\x1b[3;58R", {"rt"}, firstPage + "sort\n", "H SORT"},
      // No answer: the first row, as before, and the keys still count.
      {"h", {"", "x"}, firstPage + "h\n[move 0,0][erase] page 2\n\n", ""},
      // An escape sequence that is not the answer was typed.
      {"\x1b[Ax\n\x1b[5;1R", {}, firstPage + "\x1b[Ax\n", "H \x1b[AX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arriving);
    test::EditorOn<CursorConsole> editor;
    editor.console.queryInput = {c.arriving};
    editor.console.lines.assign(c.typedLater.begin(), c.typedLater.end());
    Text argumentText("");
    LineText next;
    try {
      ShowHelp(editor.state, *index, argumentText, next);
    } catch (const InputEnded&) {
      ADD_FAILURE() << "input ended";
    }
    EXPECT_EQ(editor.console.output, c.output);
    EXPECT_EQ(next.Str(), c.next);
  }
}

TEST(HelpCommand, HandsTheNextCommandToTheCommandLoop) {
  TempDir dir;
  dir.Write("tarnwick.hlp", kPreamble + Lines({Line("", "^?"), Line("page 1", "!PAG"), Line("page 2", "!END")}));
  InDirectory here(dir.Path());
  test::Editor editor(SystemFiles());
  editor.console.lines = {"copy"};
  EXPECT_TRUE(HelpCommand(editor.state, Row(kH)));
  EXPECT_EQ(editor.state.pendingCommand.Str(), "H COPY");
}

TEST(ShowHelp, BrokenTopicsEndTheProgram) {
  struct Case {
    std::vector<IndexLine> lines;
    std::vector<std::string> replies;  // the last one answers "Press Enter to Halt..."
    std::string error;
  };
  const std::vector<Case> cases = {
      {{{std::nullopt, "^?"}, {std::nullopt, ""}}, {""}, "logic 2738"},
      {{{std::nullopt, "^?"}, {"runs off", ""}, {"the end", ""}}, {""}, "Logic 8355"},
      {{{std::nullopt, "^?"}, {"page", "!PAG"}}, {"h", ""}, "Logic 8355"},  // "h" at the last page end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    auto index = MakeIndex(c.lines);
    const HelpRun run = RunHelp(*index, "", c.replies);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.output.find("Terminating Error: " + c.error + "\n"), std::string::npos);
  }
}

TEST(MakeHelpCommand, OneWordOrTwoStartingWithH) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""}, {"COPY", "H COPY"}, {"H SAVE", "H SAVE"}, {"HELP SAVE", "HELP SAVE"}, {"X Y", ""}, {"H A B", ""},
  };
  for (const auto& [reply, next] : cases) {
    LineText command = "old";
    MakeHelpCommand(Text(reply), command);
    EXPECT_EQ(command.Str(), next) << reply;
  }
}

// The help file that ships with the program.
class ShippedHelp : public testing::Test {
 protected:
  void SetUp() override {
    index_ = Load(editor_.state, std::string(TARNWICK_SOURCE_DIR) + "/help/tarnwick.hlp");
    ASSERT_TRUE(index_);
  }
  test::Editor editor_{SystemFiles()};
  std::unique_ptr<HelpIndex> index_;
};

bool MentionsWord(const std::string& text, const std::string& word) {
  auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  for (std::size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) {
    const bool before = p == 0 || !isWordChar(text[p - 1]);
    const bool after = p + word.size() == text.size() || !isWordChar(text[p + word.size()]);
    if (before && after) return true;
  }
  return false;
}

TEST_F(ShippedHelp, EveryCommandFindsItsTopic) {
  EXPECT_EQ(editor_.console.output, "");
  for (const CommandRow& row : kCommandTable) {
    const std::string name = row.name;
    if (name.empty() || name == "___") continue;
    SCOPED_TRACE(name);
    const HelpRun run = RunHelp(*index_, name, {"", ""});
    EXPECT_EQ(run.output.find(" no help found"), std::string::npos);
    // The topic's first page names the command.
    const std::size_t end = run.output.find(kPrompt);
    EXPECT_TRUE(MentionsWord(run.output.substr(0, end), name));
    EXPECT_FALSE(MentionsWord(run.output, "TARNWICK"));  // not the introduction
  }
  for (const char* topic : {"TOPICS", "SUBSET", "KILL", "ALL", "COPY", "SAVEAS"}) {
    SCOPED_TRACE(topic);
    EXPECT_EQ(RunHelp(*index_, topic, {"", ""}).output.find(" no help found"), std::string::npos);
  }
  EXPECT_TRUE(MentionsWord(RunHelp(*index_, "").output, "TARNWICK"));
}

// The words a newcomer tries lead to the topic that covers them.
TEST_F(ShippedHelp, EverydayWordsFindTheirTopics) {
  const std::string nl = "NL - new lines";
  const std::string d = "D - delete lines";
  const std::string r = "R  RA - replace text";
  const std::string l = "L  LA  LX  LH - list lines";
  const std::string sav = "SAV - save the file";
  const std::string q = "Q  NF - quit, start over with a new file";
  const std::string u = "U  REDO - take back a change, put it back";
  const std::string keys = "KEYS  HISTORY - keys at the terminal";
  const std::string utf8 = "UTF8  UNICODE - characters, bytes and the locale";
  const std::string script = "SCRIPT  BATCH - the commands of a file";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"insert", nl},
      {"append", nl},
      {"add", nl},
      {"new", nl},
      {"delete", d},
      {"remove", d},
      {"replace", r},
      {"change", r},
      {"substitute", r},  // not SUBSET by its first three letters
      {"find", l},
      {"search", l},
      {"grep", l},
      {"write", sav},
      {"save", sav},
      {"exit", q},
      {"quit", q},
      {"undo", u},
      {"redo", u},
      {"copy", "C - copy columns"},
      {"move", "MOVE - moving lines and text"},
      {"sort", "SD  SDE  SDX - sort lines"},
      {"keys", keys},
      {"history", keys},
      {"utf8", utf8},
      {"unicode", utf8},
      {"columns", "COLUMNS - how a typed text finds its columns"},
      {"tabs", "RT  IT - tabs and blanks"},
      {"script", script},  // not SCRAMBLE by its first three letters
      {"batch", script},
      {"status", "I - status line"},
  };
  for (const auto& [word, title] : cases) {
    SCOPED_TRACE(word);
    const std::string shown = "[clear]\n " + title + "\n";
    EXPECT_EQ(RunHelp(*index_, word, {"", ""}).output.substr(0, shown.size()), shown);
  }
}

// Every topic can be reached from the list of topics: one of the keywords of
// its first line stands in it as a word.
TEST_F(ShippedHelp, TheListOfTopicsNamesEveryTopic) {
  const std::string list = RunHelp(*index_, "TOPICS", {""}).output;
  for (int i = 2; i <= index_->Count(); ++i) {
    const HelpEntry& entry = *index_->entries[static_cast<std::size_t>(i - 1)];
    const std::string field = entry.keyword.Str();
    if (!entry.text || field.find('^') == std::string::npos) continue;
    SCOPED_TRACE(*entry.text);
    bool named = false;
    for (std::size_t p = field.find('^'); p != std::string::npos && !named; p = field.find('^', p + 1)) {
      const std::size_t next = field.find('^', p + 1);
      named = MentionsWord(list, field.substr(p + 1, next == std::string::npos ? std::string::npos : next - p - 1));
    }
    EXPECT_TRUE(named);
  }
}

// The topic a command finds shows the command as it is typed: a line that
// starts with the command word followed by real arguments or by nothing but
// its description, not only by the "[range]" of its syntax line.
TEST_F(ShippedHelp, EveryTopicShowsItsCommandAsTyped) {
  for (const CommandRow& row : kCommandTable) {
    const std::string name = row.name;
    if (name.empty() || name == "___") continue;
    SCOPED_TRACE(name);
    const std::string shown = RunHelp(*index_, name, {"", ""}).output;
    bool typed = false;
    std::size_t start = 0;
    for (std::size_t end; !typed && (end = shown.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = shown.substr(start, end - start);
      const std::size_t word = line.find_first_not_of(' ');
      if (word == std::string::npos || line.compare(word, name.size(), name) != 0) continue;
      const std::size_t next = word + name.size();
      if (next == line.size()) {
        typed = true;
      } else if (line[next] == ' ') {
        const std::size_t argument = line.find_first_not_of(' ', next);
        typed = argument != std::string::npos && line[argument] != '[';
      }
    }
    EXPECT_TRUE(typed);
  }
}

TEST_F(ShippedHelp, PagesFitTheScreenAndAllReachesTheEnd) {
  const int count = index_->Count();
  auto keyword = [&](int i) { return index_->entries[static_cast<std::size_t>(i - 1)]->keyword.Str(); };
  auto isMarker = [&](int i) {
    return keyword(i).find("!PAG") != std::string::npos || keyword(i).find("!END") != std::string::npos;
  };
  // Every page, as a topic shows it and as H ALL runs through the file.
  for (int i = 1; i <= count; ++i) {
    if (keyword(i).find('^') == std::string::npos) continue;
    int entry = i;
    while (!index_->entries[static_cast<std::size_t>(entry - 1)]->text) ++entry;
    for (;;) {
      const int start = entry;
      while (entry <= count && !isMarker(entry)) ++entry;
      ASSERT_LE(entry, count) << "topic at line " << i << " has no end";
      EXPECT_LE(entry - start + 1, 27) << "page from index line " << start;
      if (keyword(entry).find("!PAG") == std::string::npos) break;
      ++entry;
    }
    // A line of keywords alone (no text) may stand before a topic's first
    // line, holding the keywords that do not fit there.
    const bool keywordsOnly = !index_->entries[static_cast<std::size_t>(i - 1)]->text;
    if (keywordsOnly && i > 1) {
      EXPECT_NE(keyword(i + 1).find('^'), std::string::npos) << "index line " << i << " leads to no topic";
      EXPECT_TRUE(index_->entries[static_cast<std::size_t>(i)]->text) << "index line " << i + 1;
    }
    const bool afterKeywordsOnly = i > 2 && !index_->entries[static_cast<std::size_t>(i - 2)]->text &&
                                   keyword(i - 1).find('^') != std::string::npos;
    if (i > 1) {
      EXPECT_TRUE(isMarker(i - 1) || afterKeywordsOnly) << "index line " << i << " does not follow a topic end";
    }
  }
  // H ALL shows a topic's keywords-only line too, as the first line of its page.
  for (int i = 1, start = 2; i <= count; ++i) {
    if (!isMarker(i)) continue;
    EXPECT_LE(i - start + 1, 27) << "page of H ALL from index line " << start;
    start = i + 1;
  }
  EXPECT_TRUE(keyword(count).find("!END") != std::string::npos || keyword(count - 1).find("!END") != std::string::npos);
  // H ALL ends after the last topic, with one prompt for every other page.
  std::vector<std::string> replies(100, "h");
  const HelpRun run = RunHelp(*index_, "ALL", replies);
  EXPECT_FALSE(run.exitStatus);
  EXPECT_EQ(run.output.substr(run.output.size() - 2), "\n\n");
}

}  // namespace
}  // namespace tarnwick
