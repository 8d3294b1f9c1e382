// What the real program leaves on a terminal's screen, through a
// pseudo-terminal: a listing stopped by Ctrl-C or K ends with a ruler on a
// line of its own, Ctrl-Z and fg bring back the prompt with the typed text,
// a short terminal pages by as many lines as fit, and the end of input ends
// the screen line.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/line_editor.h"
#include "platform/signals.h"
#include "platform/terminal_console.h"
#include "tests/pseudo_terminal.h"
#include "tests/scratch_files.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test::PseudoTerminal;
using test::ReadFile;
using test::WriteFile;

const std::string kRuler = "      1...5...10...15...20...25...30...35...40...45...50...55...60...65...70";
const std::string kPagePrompt = " type \"h\" for more, a keyword, or press enter to exit) > ";

class Scratch : public test::ScratchDir {
 public:
  Scratch() : ScratchDir("screen") {}
};

// In the child: the program on notes.txt in dir, errors to a file.
int ExecProgram(const fs::path& dir) {
  if (chdir(dir.c_str()) != 0) return 127;
  const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (err < 0) return 127;
  dup2(err, STDERR_FILENO);
  close(err);
  setenv("HOME", dir.c_str(), 1);
  setenv("TERM", "xterm", 1);
  setenv("LC_ALL", "C", 1);
  unsetenv("TARNWICK_HELP");
  execl(TARNWICK_BINARY, TARNWICK_BINARY, "notes.txt", static_cast<char*>(nullptr));
  return 127;
}

// The screen lines between two places of the screen, without their CR LF.
std::vector<std::string> LinesBetween(const std::string& screen, std::size_t from, std::size_t to) {
  std::vector<std::string> lines;
  while (from < to) {
    const std::size_t end = screen.find("\r\n", from);
    if (end == std::string::npos || end >= to) {
      lines.push_back(screen.substr(from, to - from));
      break;
    }
    lines.push_back(screen.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

bool IsListingLine(const std::string& line) {
  return line.size() == 76 && line.substr(0, 5).find_first_not_of(" 0123456789") == std::string::npos &&
         line.compare(5, 5, " row ") == 0;
}

// The terminal's queue is left to fill, as on a slow terminal, while the
// program lists a full table; then the listing is stopped. However the
// output stood when the key came, every line shown is whole and the ruler
// starts a line of its own.
TEST(TerminalScreen, AStoppedListingEndsWithWholeLinesAndTheRulerOnItsOwnLine) {
  Scratch dir;
  std::string lines;
  for (int i = 1; i <= 16380; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "row %05d lorem ipsum dolor sit amet consectetur adipiscing elit sed do eius\r\n",
                  i);
    lines += line;
  }
  WriteFile(dir / "notes.txt", lines);
  PseudoTerminal t([&] { return ExecProgram(dir.Path()); });
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor("Press Enter to continue... ")) << t.Screen();
  t.Type("\r");
  ASSERT_TRUE(t.WaitFor("Q to quit") && t.WaitFor("\n>")) << t.Screen();
  for (int attempt = 0; attempt < 23; ++attempt) {
    SCOPED_TRACE(attempt);
    const std::string stop = attempt < 20 ? "\x03" : "k";  // Ctrl-C, then the kill key
    t.Type("LA\r");
    ASSERT_TRUE(t.WaitFor("LA\r\n")) << t.Screen().substr(t.Screen().size() - 400);
    const std::size_t start = t.Screen().size();
    ASSERT_TRUE(t.WaitFor("    1 row 00001")) << t.Screen().substr(t.Screen().size() - 400);
    usleep(static_cast<useconds_t>(5000 + 3000 * (attempt % 7)));  // not read: the queue fills
    t.Type(stop);
    ASSERT_TRUE(t.WaitFor(kRuler + "\r\n>")) << t.Screen().substr(t.Screen().size() - 400);
    const std::string& screen = t.Screen();
    const std::size_t ruler = screen.rfind(kRuler);
    ASSERT_GE(ruler, start + 2);
    EXPECT_EQ(screen.substr(ruler - 2, 2), "\r\n") << screen.substr(ruler - 200, 300);
    const std::size_t listed = screen.find("    1 row 00001", start);
    const std::vector<std::string> shown = LinesBetween(screen, listed, ruler - 2);
    EXPECT_LT(shown.size(), 16380u);  // stopped
    for (const std::string& line : shown) EXPECT_TRUE(IsListingLine(line)) << "[" << line << "]";
  }
  t.Type("Q\r");
  EXPECT_EQ(t.Wait(), 0) << t.Screen().substr(t.Screen().size() - 400);
}

const std::string kNotes = "apple\r\nbanana\r\n";

// Ctrl-Z at the command prompt: the program stops with the terminal as it
// found it; on fg the prompt and the half typed line come back, and typing
// on finishes that line.
TEST(TerminalScreen, CtrlZStopsWithTheTerminalAsFoundAndFgRedrawsThePromptAndTheLine) {
  Scratch dir;
  WriteFile(dir / "notes.txt", kNotes);
  PseudoTerminal t([&] { return test::RunAsForegroundJob([&] { return ExecProgram(dir.Path()); }); });
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor("Q to quit") && t.WaitFor("\n>")) << t.Screen();
  t.Type("R 1 /a");
  ASSERT_TRUE(t.WaitFor("R 1 /a")) << t.Screen();
  for (int stop = 0; stop < 2; ++stop) {
    SCOPED_TRACE(stop);
    t.Type("\x1a");
    ASSERT_TRUE(t.WaitFor("[stopped: modes restored]")) << t.Screen();
    t.Type("fg\n");
    ASSERT_TRUE(t.WaitFor("\r\x1b[K")) << t.Screen();
    ASSERT_TRUE(t.WaitFor(">R 1 /a")) << t.Screen();
  }
  // The line is taken up where it was left, with the arrow keys working
  // where there is line editing.
  t.Type(std::string("/A/") + (LineEditingBuiltIn() ? "\x1b[D\x1b[D" : "") + "\r");
  ASSERT_TRUE(t.WaitFor("    1 Apple---")) << t.Screen();
  ASSERT_TRUE(t.WaitFor("\n>")) << t.Screen();
  t.Type("SAV\r");
  ASSERT_TRUE(t.WaitFor("2 records written")) << t.Screen();
  t.Type("Q\r");
  EXPECT_EQ(t.Wait(), 0) << t.Screen();
  EXPECT_EQ(ReadFile(dir / "notes.txt"), "Apple\r\nbanana\r\n");
}

// A plain question (no line editing): the text typed so far survives the
// stop, is shown again after the question, and begins the answer.
TEST(TerminalScreen, CtrlZAtAPlainQuestionKeepsWhatWasTyped) {
  PseudoTerminal t([] {
    return test::RunAsForegroundJob([] {
      InstallSignalHandlers();
      InstallSuspendHandlers();
      std::string answer;
      {
        TerminalConsole console;
        console.Write(" name? ");
        answer = console.ReadLine(160);
      }
      return answer == "abcd" ? 0 : 1;
    });
  });
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor(" name? "));
  t.Type("ab");
  ASSERT_TRUE(t.WaitFor("ab"));
  t.Type("\x1a");
  ASSERT_TRUE(t.WaitFor("[stopped: modes restored]")) << t.Screen();
  t.Type("fg\n");
  ASSERT_TRUE(t.WaitFor("\r\x1b[K name? ab")) << t.Screen();
  t.Type("cd\n");
  EXPECT_EQ(t.Wait(), 0) << t.Screen();
}

// The numbers of the listing lines on the screen from one place on.
std::vector<int> ListedNumbers(const std::string& screen, std::size_t from) {
  std::vector<int> numbers;
  const std::size_t ruler = screen.find(kRuler, from);
  for (const std::string& line : LinesBetween(screen, from, ruler == std::string::npos ? screen.size() : ruler)) {
    if (line.size() == 76 && line.compare(5, 6, " line ") == 0) numbers.push_back(std::atoi(line.c_str()));
  }
  return numbers;
}

std::vector<int> Span(int first, int last) {
  std::vector<int> numbers;
  for (int i = first; i <= last; ++i) numbers.push_back(i);
  return numbers;
}

// On 24 rows a page is 21 lines: the command line, the page, the ruler and
// the prompt fill the screen. The help pager shows its pages in parts of as
// many lines. A taller window pages by 27 lines from the next page on.
TEST(TerminalScreen, A24RowTerminalPagesBy21Lines) {
  Scratch dir;
  std::string lines;
  for (int i = 1; i <= 100; ++i) lines += "line " + std::to_string(i) + "\r\n";
  WriteFile(dir / "notes.txt", lines);
  PseudoTerminal t([&] { return ExecProgram(dir.Path()); }, 24);
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor("Q to quit") && t.WaitFor("\n>")) << t.Screen();
  struct Step {
    std::string typed;
    std::vector<int> listed;
  };
  const std::vector<Step> steps = {
      {"L", Span(1, 21)}, {"", Span(21, 41)}, {"LF", Span(41, 61)}, {"LT", Span(80, 100)}, {"", Span(80, 100)}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.typed);
    const std::size_t from = t.Screen().size();
    t.Type(step.typed + "\r");
    ASSERT_TRUE(t.WaitFor(kRuler + "\r\n>")) << t.Screen().substr(from);
    EXPECT_EQ(ListedNumbers(t.Screen(), from), step.listed);
  }

  // The first help page has more lines than fit: the cleared screen's empty
  // line, 21 lines, an empty line and the prompt.
  std::size_t from = t.Screen().size();
  t.Type("H\r");
  ASSERT_TRUE(t.WaitFor(kPagePrompt)) << t.Screen().substr(from);
  std::string page = t.Screen().substr(from);
  page = page.substr(page.find("\x1b[2J\x1b[H") + 7);
  page = page.substr(0, page.find(kPagePrompt) + kPagePrompt.size());
  EXPECT_EQ(LinesBetween(page, 0, page.size()).size(), 24u) << page;
  EXPECT_EQ(page.substr(page.size() - kPagePrompt.size() - 4, 4), "\r\n\r\n") << page;
  from = t.Screen().size();
  t.Type("h\r");  // the rest of the page, the end of the topic
  ASSERT_TRUE(t.WaitFor("the prompt \">\", n ends Tarnwick")) << t.Screen().substr(from);
  ASSERT_TRUE(t.WaitFor("\n>")) << t.Screen().substr(from);

  ASSERT_TRUE(t.Resize(40));
  from = t.Screen().size();
  t.Type("LF 1\r");
  ASSERT_TRUE(t.WaitFor(kRuler + "\r\n>")) << t.Screen().substr(from);
  EXPECT_EQ(ListedNumbers(t.Screen(), from), Span(1, 27));
  t.Type("Q\r");
  EXPECT_EQ(t.Wait(), 0) << t.Screen();
}

// Ctrl-D at the prompt ends the input; the screen line is ended first, so
// that the shell's prompt (and a note on standard error) starts a line.
TEST(TerminalScreen, EndOfInputAtThePromptEndsTheScreenLine) {
  for (const bool edited : {false, true}) {
    SCOPED_TRACE(edited);
    Scratch dir;
    WriteFile(dir / "notes.txt", kNotes);
    PseudoTerminal t([&] { return ExecProgram(dir.Path()); });
    ASSERT_TRUE(t.Started());
    ASSERT_TRUE(t.WaitFor("Q to quit") && t.WaitFor("\n>")) << t.Screen();
    if (edited) {
      t.Type("R 1 /a/A/\r");
      ASSERT_TRUE(t.WaitFor("Apple") && t.WaitFor("\n>")) << t.Screen();
    }
    t.Type("\x04");
    EXPECT_EQ(t.Wait(), edited ? 1 : 0) << t.Screen();
    const std::string& screen = t.Screen();
    ASSERT_GE(screen.size(), 2u);
    EXPECT_EQ(screen.substr(screen.size() - 2), "\r\n") << screen;
    EXPECT_EQ(ReadFile(dir / "stderr.txt"), edited ? "tarnwick: unsaved changes written to notes.txt.hup\n" : "");
  }
}

// The terminal is left exactly as it was found, also after a listing, a
// stop and a question.
TEST(TerminalScreen, TheTerminalsModesComeBackWhole) {
  Scratch dir;
  WriteFile(dir / "notes.txt", kNotes);
  termios before{};
  PseudoTerminal t([&] { return test::RunAsForegroundJob([&] { return ExecProgram(dir.Path()); }); });
  ASSERT_TRUE(t.Started());
  ASSERT_EQ(tcgetattr(t.Master(), &before), 0);
  ASSERT_TRUE(t.WaitFor("Q to quit") && t.WaitFor("\n>")) << t.Screen();
  t.Type("LA\r");
  ASSERT_TRUE(t.WaitFor(kRuler + "\r\n>")) << t.Screen();
  t.Type("\x1a");
  ASSERT_TRUE(t.WaitFor("[stopped: modes restored]")) << t.Screen();
  t.Type("fg\n");
  ASSERT_TRUE(t.WaitFor("\r\x1b[K")) << t.Screen();
  t.Type("R 1 /a/A/\r");
  ASSERT_TRUE(t.WaitFor("Apple") && t.WaitFor("\n>")) << t.Screen();
  t.Type("Q\r");
  ASSERT_TRUE(t.WaitFor("y/n > ")) << t.Screen();
  t.Type("n\r");
  EXPECT_EQ(t.Wait(), 0) << t.Screen();
  termios after{};
  ASSERT_EQ(tcgetattr(t.Master(), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cc[VSUSP], before.c_cc[VSUSP]);
  EXPECT_EQ(after.c_cc[VEOL], before.c_cc[VEOL]);
}

}  // namespace
}  // namespace tarnwick
