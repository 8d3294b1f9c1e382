// Line editing at the command prompt, through a pseudo-terminal: the real
// program recalls a command with the up arrow, changes it with the left
// arrow, and the changed line's columns are those of the finished line; the
// history file keeps command lines only and the next session reads it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/line_editor.h"
#include "platform/signals.h"
#include "tests/pseudo_terminal.h"
#include "tests/scratch_files.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUp = "\x1b[A";
constexpr const char* kLeft = "\x1b[D";

using test::ReadFile;

using Terminal = test::PseudoTerminal;

class LineEditing : public testing::Test {
 protected:
  void SetUp() override {
    if (!LineEditingBuiltIn()) GTEST_SKIP() << "built without libedit";
    dir_ = fs::temp_directory_path() / ("tarnwick-editing-" + std::to_string(getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure() && !dir_.empty()) fs::remove_all(dir_);
  }
  // The editor on in.txt in the scratch directory, which is also its home.
  int Editor() const {
    if (chdir(dir_.c_str()) != 0) return 127;
    setenv("HOME", dir_.c_str(), 1);
    setenv("TERM", "xterm", 1);
    setenv("LC_ALL", "C", 1);
    unsetenv("TARNWICK_HELP");
    execl(TARNWICK_BINARY, TARNWICK_BINARY, "in.txt", static_cast<char*>(nullptr));
    return 127;
  }

  fs::path dir_;
};

TEST_F(LineEditing, RecallChangeAndColumnsThenHistoryReadBack) {
  std::ofstream(dir_ / "in.txt", std::ios::binary) << "abcdef\n";
  {
    Terminal t([this] { return Editor(); });
    ASSERT_TRUE(t.Started());
    ASSERT_TRUE(t.WaitFor("\n>")) << t.Screen();
    t.Type("1     X\r");  // X at the seventh place after the prompt: column 2
    ASSERT_TRUE(t.WaitFor("    1  X---")) << t.Screen();
    ASSERT_TRUE(t.WaitFor(">"));
    // The same line again, two blanks put in front of the X: column 4.
    t.Type(std::string(kUp) + kLeft + "  \r");
    ASSERT_TRUE(t.WaitFor("    1    X---")) << t.Screen();
    ASSERT_TRUE(t.WaitFor(">"));
    t.Type("Q\r");
    ASSERT_TRUE(t.WaitFor("save current file? y/n > ")) << t.Screen();
    t.Type("y\r");
    EXPECT_EQ(t.Wait(), 0) << t.Screen();
  }
  EXPECT_EQ(ReadFile(dir_ / "in.txt"), "   X\n");
  // Command lines only: the answer to the save question is not kept.
  const std::string history = ReadFile(dir_ / ".tarnwick_history");
  EXPECT_NE(history.find("1\\040\\040\\040\\040\\040X\n"), std::string::npos) << history;
  EXPECT_NE(history.find("1\\040\\040\\040\\040\\040\\040\\040X\n"), std::string::npos) << history;
  EXPECT_NE(history.find("\nQ\n"), std::string::npos) << history;
  EXPECT_EQ(history.find("\ny\n"), std::string::npos) << history;

  // The next session recalls the lines of this one: Q, then the changed line.
  {
    Terminal t([this] { return Editor(); });
    ASSERT_TRUE(t.Started());
    ASSERT_TRUE(t.WaitFor("\n>")) << t.Screen();
    t.Type(std::string(kUp) + kUp + "\r");
    ASSERT_TRUE(t.WaitFor("    1    X---")) << t.Screen();
    ASSERT_TRUE(t.WaitFor(">"));
    t.Type("Q\r");
    ASSERT_TRUE(t.WaitFor("save current file? y/n > ")) << t.Screen();
    t.Type("n\r");
    EXPECT_EQ(t.Wait(), 0) << t.Screen();
  }
}

TEST_F(LineEditing, HistoryKeepsTheLast500Lines) {
  const fs::path file = dir_ / "history";
  int status = -1;
  {
    Terminal t([&] {
      LineEditor editor(stdin, stdout, stderr, file.string());
      std::string line;
      while (editor.Read(">", line) == LineEditor::Result::kLine) {
        if (line == "end") return 0;
      }
      return 1;
    });
    ASSERT_TRUE(t.Started());
    for (int i = 1; i <= 520; ++i) {
      const std::string line = "line " + std::to_string(i);
      t.Type(line + "\r");
      ASSERT_TRUE(t.WaitFor(line)) << t.Screen();
    }
    t.Type("end\r");
    status = t.Wait();
  }
  EXPECT_EQ(status, 0);
  const std::string history = ReadFile(file);
  EXPECT_EQ(history.find("line\\0401\n"), std::string::npos);
  EXPECT_EQ(history.find("line\\04021\n"), std::string::npos);
  EXPECT_NE(history.find("\nline\\04022\n"), std::string::npos);
  // A first line that names the format, then the 500 kept.
  EXPECT_EQ(std::count(history.begin(), history.end(), '\n'), 501);
  EXPECT_NE(history.find("line\\040520\nend\n"), std::string::npos);
}

// Ctrl-C while a line is half typed ends the read as "interrupted" and
// leaves the flag for the caller; the typed part is dropped and the next
// read works.
TEST_F(LineEditing, ASignalAtThePromptIsAnInterruptedRead) {
  Terminal t([] {
    InstallSignalHandlers();
    LineEditor editor(stdin, stdout, stderr, "");
    std::string line;
    if (editor.Read(">", line) != LineEditor::Result::kInterrupted) return 1;
    if (!TakeInterruptSignal()) return 4;  // the flag is left for the caller
    if (editor.Read(">", line) != LineEditor::Result::kLine) return 2;
    return line == "next" ? 0 : 3;
  });
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor(">"));
  t.Type("half typed");
  ASSERT_TRUE(t.WaitFor("half typed"));
  t.Type("\x03");  // Ctrl-C: the terminal sends SIGINT
  ASSERT_TRUE(t.WaitFor(">"));
  t.Type("next\r");
  EXPECT_EQ(t.Wait(), 0) << t.Screen();
}

}  // namespace
}  // namespace tarnwick
