// A child process on a pseudo-terminal, for the tests of what only a real
// terminal shows: signals from the keyboard, hang-ups, line editing, the
// cursor query. The test types keys and reads what the child wrote.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace tarnwick::test {

class PseudoTerminal {
 public:
  // Runs child() in a child process whose controlling terminal is the
  // pseudo-terminal, of the given rows; what it returns is the child's exit
  // status.
  template <typename Fn>
  explicit PseudoTerminal(Fn child, unsigned short rows = 40) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = 100;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) _exit(child());
    if (master_ >= 0) fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~PseudoTerminal() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool Started() const { return pid_ > 0 && master_ >= 0; }
  pid_t Pid() const { return pid_; }
  int Master() const { return master_; }
  // All the child has written so far.
  const std::string& Screen() const { return screen_; }

  bool Type(const std::string& keys) {
    return write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
  }

  // Reads on until what came after the text last waited for holds text;
  // false when the child stops writing or after 20 seconds.
  bool WaitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      const std::size_t at = screen_.find(text, seen_);
      if (at != std::string::npos) {
        seen_ = at + text.size();
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline || !ReadSome(100)) return false;
    }
  }

  // Reads on until the child ends (at most 30 seconds, then it is killed);
  // gives its exit status, or 128 + the signal that ended it.
  int Wait() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int raw = 0;
    while (waitpid(pid_, &raw, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) kill(pid_, SIGKILL);
      // Draining keeps the child from blocking on a full terminal.
      if (!ReadSome(10)) usleep(10 * 1000);
    }
    waited_ = true;
    // What the child wrote just before it ended is still to be read.
    for (char buffer[65536]; master_ >= 0;) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      screen_.append(buffer, static_cast<std::size_t>(n));
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  }

  // The window is made that many rows high; the child is told so by SIGWINCH.
  bool Resize(unsigned short rows) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = 100;
    return ioctl(master_, TIOCSWINSZ, &size) == 0;
  }

  // The test's side of the terminal goes, as when a window is closed.
  void CloseMaster() {
    close(master_);
    master_ = -1;
  }

 private:
  // False once nothing more can come: the child has closed the terminal.
  bool ReadSome(int timeoutMs) {
    if (master_ < 0) return false;
    pollfd p{master_, POLLIN, 0};
    poll(&p, 1, timeoutMs);
    char buffer[65536];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) screen_.append(buffer, static_cast<std::size_t>(n));
    return !(n == 0 || (n < 0 && errno == EIO));
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool waited_ = false;
  std::string screen_;
  std::size_t seen_ = 0;
};

// For the child of a PseudoTerminal: runs job() as a shell runs a foreground
// job, in a process group of its own that holds the terminal, and gives its
// exit status. When the job stops, the shell takes the terminal back and
// writes "[stopped: modes restored]" when the terminal's modes are those it
// had before the job, else "[stopped: modes changed]"; it then reads a line
// (the test types fg) and continues the job with SIGCONT.
template <typename Fn>
int RunAsForegroundJob(Fn job) {
  signal(SIGTTOU, SIG_IGN);  // the shell hands the terminal on and takes it back
  termios before{};
  tcgetattr(STDIN_FILENO, &before);
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
    _exit(job());
  }
  if (pid < 0) return 125;
  setpgid(pid, pid);
  tcsetpgrp(STDIN_FILENO, pid);
  for (;;) {
    int raw = 0;
    if (waitpid(pid, &raw, WUNTRACED) != pid) return 126;
    if (!WIFSTOPPED(raw)) {
      tcsetpgrp(STDIN_FILENO, getpgrp());
      return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    tcsetpgrp(STDIN_FILENO, getpgrp());
    termios now{};
    tcgetattr(STDIN_FILENO, &now);
    const bool same = now.c_lflag == before.c_lflag && now.c_iflag == before.c_iflag && now.c_oflag == before.c_oflag &&
                      now.c_cc[VMIN] == before.c_cc[VMIN] && now.c_cc[VSUSP] == before.c_cc[VSUSP] &&
                      now.c_cc[VEOL] == before.c_cc[VEOL];
    const std::string report = same ? "\n[stopped: modes restored]\n" : "\n[stopped: modes changed]\n";
    if (write(STDOUT_FILENO, report.data(), report.size()) < 0) return 124;
    // The shell reads its command line in the terminal's own modes.
    tcsetattr(STDIN_FILENO, TCSANOW, &before);
    char c = 0;
    while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
    }
    tcsetpgrp(STDIN_FILENO, pid);
    kill(-pid, SIGCONT);
  }
}

}  // namespace tarnwick::test
