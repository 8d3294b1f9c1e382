// The line cap: --max-lines up to 99999 loads a longer file whole and saves
// it whole; at the default cap a longer file is loaded short and a save over
// it asks first; a table of 99,999 lines is listed with its numbers aligned
// and its lines can be named in commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/run_program.h"
#include "platform/memory_console.h"
#include "platform/memory_files.h"
#include "selection/arguments.h"
#include "state/messages.h"
#include "tests/test_support.h"
#include "text/strings.h"

namespace tarnwick {
namespace {

std::string NumberedLines(int n) {
  std::string content;
  for (int i = 1; i <= n; ++i) content += "line " + std::to_string(i) + "\r\n";
  return content;
}

struct Session {
  MemoryConsole console;
  MemoryFileSystem files;
  int status = -1;
  // Runs the program on big.txt with the typed lines and the cap.
  void Run(const std::string& content, const std::vector<std::string>& typed, int maxLines) {
    files.SetFile("big.txt", content);
    console.lines.assign(typed.begin(), typed.end());
    status = RunProgram(console, files, {"big.txt"}, "/bin/tarnwick", {}, maxLines);
  }
  bool Shows(const std::string& text) const { return console.output.find(text) != std::string::npos; }
};

TEST(LineCap, ARaisedCapLoadsAndSavesTheWholeFile) {
  Session s;
  const std::string content = NumberedLines(20000);
  s.Run(content, {"", "R 1 /line/LINE/", "SAV", "Q"}, 20000);
  EXPECT_EQ(s.status, 0);
  EXPECT_TRUE(s.Shows("   ( Maximum sized file  = 20000 lines      )\n"));
  EXPECT_TRUE(s.Shows(" 20000 records read - big.txt\n"));
  // All of it was read: the save asks nothing and writes every line.
  EXPECT_TRUE(s.Shows(">SAV\n 20000 records written - big.txt\n>Q\n")) << s.console.output.substr(0, 2000);
  EXPECT_TRUE(s.files.Content("big.txt") == "LINE" + content.substr(4));
  EXPECT_EQ(s.console.messages, "");
}

TEST(LineCap, AtTheDefaultCapTheRestIsNamedAndASaveOverTheFileAsks) {
  Session s;
  const std::string content = NumberedLines(20000);
  s.Run(content, {"", "R 1 /line/LINE/", "I", "SAV", "n", "SA short.txt", "I", "Q"}, kMaxLines);
  EXPECT_TRUE(s.Shows(" Lines read have reached maximum: 16380\n Any balance ignored\n"));
  EXPECT_EQ(s.console.messages,
            "tarnwick: big.txt has more than 16380 lines; --max-lines raises the cap up to 99999\n");
  EXPECT_TRUE(s.Shows(">I\n file: big.txt (not read whole)   dataset: primary"));
  EXPECT_TRUE(s.Shows(std::string(">SAV\n") + kNotReadWholeQuestion + "n\n" + kFileNotSaved + "\n" + kInvalidCommand));
  EXPECT_TRUE(s.files.Content("big.txt") == content);
  // Another file gets the lines without a question.
  EXPECT_TRUE(s.Shows(">SA short.txt\n 16380 records written - short.txt\n>I\n file: short.txt   dataset"));
  EXPECT_TRUE(s.files.Content("short.txt") == "LINE" + NumberedLines(16380).substr(4));
}

TEST(LineCap, TheBannerAndTheLimitsNameTheCap) {
  Session s;
  s.Run(NumberedLines(3), {"NL 1 3", "L", "Q", "n"}, 5);
  EXPECT_TRUE(s.Shows("   ( Maximum sized file  = 5 lines      )\n"));
  EXPECT_TRUE(s.Shows(">NL 1 3\n total lines exceed 5\n"));
  EXPECT_EQ(s.console.messages, "");
}

// The listing's five-digit numbers hold 99999; line numbers typed in a
// command are read up to the cap, beyond 32767.
TEST(LineCap, A99999LineTableIsListedAndItsLinesNamed) {
  Session s;
  s.Run(NumberedLines(99999),
        {"", "L 99998-*", "L 9999-10000", "L 40000", "40000     X", "L 40000-40001", "D 65536-65537", "L 65536",
         "L 200000", "NL 1 1", "Q", "n"},
        kLargestMaxLines);
  EXPECT_EQ(s.status, 0);
  EXPECT_TRUE(s.Shows("   ( Maximum sized file  = 99999 lines      )\n"));
  EXPECT_TRUE(s.Shows(" 99999 records read - big.txt\n"));
  EXPECT_EQ(s.console.messages, "");  // read whole
  EXPECT_TRUE(
      s.Shows(">L 99998-*\n" + test::Listed(99998, "line 99998") + test::Listed(99999, "line 99999") + test::kRuler));
  EXPECT_TRUE(s.Shows(">L 9999-10000\n" + test::Listed(9999, "line 9999") + test::Listed(10000, "line 10000")));
  EXPECT_TRUE(s.Shows(">L 40000\n" + test::Listed(40000, "line 40000") + test::kRuler));
  // A line number followed by text rewrites that line.
  EXPECT_TRUE(s.Shows(">40000     X\n" + test::Listed(40000, "     X") + test::kRuler));
  EXPECT_TRUE(s.Shows(">L 40000-40001\n" + test::Listed(40000, "     X") + test::Listed(40001, "line 40001")));
  EXPECT_TRUE(s.Shows(">D 65536-65537\n 2 lines deleted\n>L 65536\n" + test::Listed(65536, "line 65538")));
  // Beyond the cap a number reads as the cap, clamped to the last line.
  EXPECT_TRUE(s.Shows(">L 200000\n" + test::Listed(99997, "line 99999")));
  EXPECT_TRUE(s.Shows(">NL 1 1\n" + test::Listed(1, "line 1") + test::Listed(2, "")));
}

// Line numbers are read up to the cap (at least up to 32767, as every other
// number); beyond it a number reads as the cap.
TEST(LineCap, TypedLineNumbersAreReadUpToTheCap) {
  const struct {
    const char* typed;
    int largest;
    int value;
  } cases[] = {
      {"40000", kLargestNumber, kLargestNumber},
      {"40000", 99999, 40000},
      {"99999", 99999, 99999},
      {"100000", 99999, 99999},
      {"40000", 20000, 32767},
      {"25000", 20000, 25000},
      {"-40000", 99999, -40000},
      {"0040000 x", 99999, 40000},
      {"32767", 99999, 32767},
      {"32768", 99999, 32768},
      {"999999999999", 99999, 99999},
      {"12", 99999, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " up to " + std::to_string(c.largest));
    Text s(c.typed);
    EXPECT_EQ(TakeBoundedNumber(s, c.largest), c.value);
    Text digits(c.typed);
    if (IsAllDigits(digits.View())) {
      EXPECT_EQ(BoundedDigitsValue(digits.View(), c.largest), c.value);
    }
  }
  test::Editor editor;
  EXPECT_EQ(LargestLineNumber(editor.state), 32767);
  editor.state.maxLines = 50000;
  EXPECT_EQ(LargestLineNumber(editor.state), 50000);
}

}  // namespace
}  // namespace tarnwick
