// A child process on a pseudo-terminal, for the tests of what only a real
// terminal shows: signals from the keyboard, hang-ups, line editing, the
// cursor query. The test types keys and reads what the child wrote.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace tarnwick::test {

class PseudoTerminal {
 public:
  // Runs child() in a child process whose controlling terminal is the
  // pseudo-terminal; what it returns is the child's exit status.
  template <typename Fn>
  explicit PseudoTerminal(Fn child) {
    winsize size{};
    size.ws_row = 40;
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
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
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

}  // namespace tarnwick::test
