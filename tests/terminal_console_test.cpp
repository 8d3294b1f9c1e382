// The terminal console on a pseudo-terminal: keys pressed while a listing
// scrolls are not echoed into it, and reading a line brings the terminal's
// own echo back.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/terminal_console.h"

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
      if (Echoing()) result |= 1;    // a key pressed now would show in the listing
      console.KeyWaiting();
      if (Echoing()) result |= 2;    // also between two tests
      if (console.ReadLine(160) != "abc") result |= 4;
      if (!Echoing()) result |= 8;   // the typed line is echoed again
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

}  // namespace
}  // namespace tarnwick
