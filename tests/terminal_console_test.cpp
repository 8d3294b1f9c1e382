// The terminal console on a pseudo-terminal: keys pressed while a listing
// scrolls are not echoed into it, reading a line brings the terminal's own
// echo back, and the cursor query keeps the keys typed before its answer.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/cursor_reply.h"
#include "platform/terminal_console.h"
#include "tests/pseudo_terminal.h"

namespace tarnwick {
namespace {

bool Echoing() {
  termios t{};
  tcgetattr(STDIN_FILENO, &t);
  return (t.c_lflag & ECHO) != 0;
}

TEST(TerminalConsole, NoEchoFromTheKeyTestUntilALineIsRead) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const char* slaveName = ptsname(master);
  ASSERT_NE(slaveName, nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int slave = open(slaveName, O_RDWR);
    if (slave < 0) _exit(100);
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    int result = 0;
    {
      TerminalConsole console;
      console.KeyWaiting();
      if (Echoing()) result |= 1;  // a key pressed now would show in the listing
      console.KeyWaiting();
      if (Echoing()) result |= 2;  // also between two tests
      if (console.ReadLine(160) != "abc") result |= 4;
      if (!Echoing()) result |= 8;  // the typed line is echoed again
    }
    _exit(result);
  }
  ASSERT_GT(pid, 0);
  // The line is typed only once the child reads it in canonical mode.
  usleep(200 * 1000);
  ASSERT_EQ(write(master, "abc\n", 4), 4);
  int status = 0;
  // Drain what the child writes so it never blocks on a full terminal.
  char buffer[256];
  fcntl(master, F_SETFL, O_NONBLOCK);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    while (read(master, buffer, sizeof buffer) > 0) {
    }
    usleep(10 * 1000);
  }
  close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(PageLinesForRows, AFullPageWhereItFitsElseWhatLeavesRoomForTheRulerAndThePrompt) {
  const struct {
    int rows;
    int lines;
  } cases[] = {
      {0, 27},                                                      // unknown: the full page
      {-1, 27}, {1, 5},                                             // never fewer than 5
      {8, 5},   {9, 6},    {24, 21}, {25, 22}, {29, 26}, {30, 27},  // the full page fits from here on
      {31, 27}, {100, 27},
  };
  for (const auto& c : cases) EXPECT_EQ(PageLinesForRows(c.rows), c.lines) << c.rows;
}

TEST(CursorReplyScanner, TakesTheAnswerOutAndKeepsTheKeys) {
  struct Case {
    const char* input;
    bool answered;
    int row;
    const char* kept;
  } cases[] = {
      {"\x1b[27;58R", true, 27, ""},
      {"SORT\n\x1b[27;58R", true, 27, "SORT\n"},
      {"ab\x1b[A\x1b[3;4R", true, 3, "ab\x1b[A"},  // an arrow key is typed, not the answer
      {"\x1b\x1b[5;1R", true, 5, "\x1b"},
      {"R;5R\x1b[;3R", false, 0, "R;5R\x1b[;3R"},
      {"\x1b[12;5", false, 0, "\x1b[12;5"},  // no answer in time: kept as typed
      {"\x1b[1234567890123456;1R", false, 0, "\x1b[1234567890123456;1R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    CursorReplyScanner scanner;
    bool answered = false;
    for (const char* p = c.input; *p != '\0' && !answered; ++p) answered = scanner.Take(*p);
    if (!answered) scanner.GiveUp();
    EXPECT_EQ(answered, c.answered);
    if (answered) {
      EXPECT_EQ(scanner.Row(), c.row);
    }
    EXPECT_EQ(scanner.Kept(), c.kept);
  }
}

TEST(TerminalConsole, KeysTypedBeforeTheCursorAnswerAreReadNext) {
  test::PseudoTerminal t([] {
    int result = 0;
    {
      TerminalConsole console;
      if (console.CursorRow() != 7) result |= 1;
      if (console.ReadLine(160) != "sort") result |= 2;  // typed ahead, then on
      if (console.CursorRow() != 1) result |= 4;         // no answer: the first row
      if (console.ReadLine(160) != "h") result |= 8;
    }
    return result;
  });
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor("\x1b[6n"));
  t.Type("so\x1b[7;3R");
  usleep(100 * 1000);
  t.Type("rt\n");
  EXPECT_TRUE(t.WaitFor("\x1b[6n"));
  t.Type("h");  // and no answer
  usleep(400 * 1000);
  t.Type("\n");
  EXPECT_EQ(t.Wait(), 0);
}

}  // namespace
}  // namespace tarnwick
