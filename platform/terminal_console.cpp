#include "platform/terminal_console.h"

#include <poll.h>
#include <csignal>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/batch_console.h"

namespace tarnwick {

namespace {

constexpr long long kPollIntervalMs = 5;

// The settings to put back when a signal ends the program while the key test
// has the terminal in non-canonical mode. Written once before any handler can
// run; a signal handler can reach nothing else.
termios gTerminalAtStart;
volatile sig_atomic_t gHaveTerminalAtStart = 0;

void RestoreAndReraise(int signal) {
  if (gHaveTerminalAtStart) tcsetattr(STDIN_FILENO, TCSANOW, &gTerminalAtStart);
  std::signal(signal, SIG_DFL);
  raise(signal);
}

}  // namespace

TerminalConsole::TerminalConsole() : utf8_(LocaleIsUtf8()) {
  if (tcgetattr(STDIN_FILENO, &saved_) == 0) {
    haveSaved_ = true;
    gTerminalAtStart = saved_;
    gHaveTerminalAtStart = 1;
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(s, RestoreAndReraise);
  }
}

TerminalConsole::~TerminalConsole() {
  Flush();
  if (haveSaved_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

void TerminalConsole::Flush() { std::fflush(stdout); }

void TerminalConsole::Write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void TerminalConsole::EndLine() { std::fputc('\n', stdout); }

void TerminalConsole::EnterKeyMode() {
  if (!haveSaved_ || keyMode_) return;
  termios raw = saved_;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  keyMode_ = true;
}

void TerminalConsole::LeaveKeyMode() {
  if (!keyMode_) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  keyMode_ = false;
}

std::string TerminalConsole::ReadLine(int maxChars) {
  Flush();
  LeaveKeyMode();
  std::string line;
  int c;
  bool any = false;
  while ((c = std::getchar()) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!any) throw InputEnded{};
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (maxChars >= 0 && static_cast<int>(line.size()) > maxChars) line.resize(static_cast<std::size_t>(maxChars));
  return line;
}

std::string TerminalConsole::ReadCommandLine(std::string_view prompt, int maxChars) {
  Flush();
  LeaveKeyMode();
  if (!lineEditor_) lineEditor_ = std::make_unique<LineEditor>(stdin, stdout, stderr, DefaultHistoryFile());
  if (!lineEditor_->Available()) return Console::ReadCommandLine(prompt, maxChars);
  const std::string promptText(prompt);
  std::string line;
  for (;;) {
    switch (lineEditor_->Read(promptText.c_str(), line)) {
      case LineEditor::Result::kLine:
        if (maxChars >= 0 && static_cast<int>(line.size()) > maxChars) line.resize(static_cast<std::size_t>(maxChars));
        return line;
      case LineEditor::Result::kEnded:
        throw InputEnded{};
      case LineEditor::Result::kInterrupted:
        // A signal whose handler returned: the typed line is dropped and the
        // prompt comes again on a line of its own.
        EndLine();
        break;
    }
  }
}

void TerminalConsole::Bell() {
  std::fputc('\a', stdout);
  Flush();
}

bool TerminalConsole::ReadRawByte(unsigned char& c, int timeoutMs) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  return read(STDIN_FILENO, &c, 1) == 1;
}

bool TerminalConsole::KeyWaiting() {
  if (pendingKey_ >= 0) return true;
  if (!haveSaved_) return false;
  // From the first test on, keys pressed are neither echoed nor held for a line.
  EnterKeyMode();
  // A listing asks once per line; looking at the keyboard every few
  // milliseconds still stops it at once and keeps long listings fast.
  const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
  if (now - lastPollMs_ < kPollIntervalMs) return false;
  lastPollMs_ = now;
  Flush();  // the lines written so far are on screen while the user decides
  unsigned char c = 0;
  if (ReadRawByte(c, 0)) pendingKey_ = c;
  return pendingKey_ >= 0;
}

int TerminalConsole::ReadKey() {
  if (pendingKey_ < 0 && haveSaved_) {
    Flush();
    EnterKeyMode();
    unsigned char c = 0;
    if (ReadRawByte(c, -1)) pendingKey_ = c;
  }
  const int key = pendingKey_;
  pendingKey_ = -1;
  return key;
}

void TerminalConsole::Clear() { Write("\x1b[2J\x1b[H"); }

int TerminalConsole::CursorRow() {
  if (!haveSaved_) return 1;
  Flush();
  EnterKeyMode();  // the answer comes as input, unechoed; the next line read leaves the mode
  Write("\x1b[6n");
  Flush();
  // The answer is ESC [ row ; column R.
  std::string answer;
  unsigned char c = 0;
  while (answer.size() < 32 && ReadRawByte(c, 500)) {
    answer.push_back(static_cast<char>(c));
    if (c == 'R') break;
  }
  const std::size_t start = answer.find('[');
  if (start == std::string::npos) return 1;
  int row = 0;
  for (std::size_t i = start + 1; i < answer.size() && answer[i] >= '0' && answer[i] <= '9'; ++i) {
    row = row * 10 + (answer[i] - '0');
  }
  return row > 0 ? row : 1;
}

void TerminalConsole::MoveCursor(int column, int row) {
  Write("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H");
}

void TerminalConsole::ClearToEndOfLine() { Write("\x1b[K"); }

void TerminalConsole::ShowMessage(std::string_view text) {
  Flush();
  LeaveKeyMode();
  const std::string body(text);
  const std::string rule(body.size() + 4, '-');
  std::fprintf(stderr, "\a\n+%s+\n|  %s  |\n+%s+\n  Press Enter to close.", rule.c_str(), body.c_str(),
               rule.c_str());
  std::fflush(stderr);
  int c;
  while ((c = std::getchar()) != EOF && c != '\n') {
  }
}

void TerminalConsole::WriteError(std::string_view text) {
  Flush();
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

std::unique_ptr<Console> MakeProcessConsole() {
  if (isatty(STDIN_FILENO)) return std::make_unique<TerminalConsole>();
  return std::make_unique<BatchConsole>(stdin, stdout, stderr);
}

}  // namespace tarnwick
