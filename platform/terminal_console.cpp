#include "platform/terminal_console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/batch_console.h"
#include "platform/cursor_reply.h"
#include "platform/signals.h"

namespace tarnwick {

namespace {

constexpr long long kPollIntervalMs = 5;
// A terminal that has not answered the cursor query by then does not answer.
constexpr int kCursorAnswerWaitMs = 200;
// Terminals at least this high show a full page with the ruler and the prompt.
constexpr int kFullPageRows = 30;
constexpr int kRowsBesidePage = 3;  // the command line, the ruler and the prompt
constexpr int kFewestPageLines = 5;
// Suspend keys a line may hold beyond its characters.
constexpr std::size_t kSuspendKeyRoom = 16;
// Listings are written in blocks of up to this size, not a write call a
// line as a terminal's standard output would be: every wait for a key or a
// line, and every look at the keyboard during a listing, writes what is kept.
constexpr std::size_t kOutputBlock = 64 * 1024;

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int PageLinesForRows(int rows) {
  if (rows <= 0 || rows >= kFullPageRows) return Console::kPageLines;
  return std::max(rows - kRowsBesidePage, kFewestPageLines);
}

TerminalConsole::TerminalConsole() : reader_(STDIN_FILENO), utf8_(LocaleIsUtf8()) {
  if (tcgetattr(STDIN_FILENO, &saved_) == 0) haveSaved_ = true;
  // While a line is read, the suspend key ends a part of it instead of
  // sending the signal at once, which would make the terminal drop the part
  // typed so far: the console then stops the program itself. That needs a
  // free extra line end; without one the key stops the program directly.
  readModes_ = saved_;
  const cc_t suspend = saved_.c_cc[VSUSP];
  if (haveSaved_ && (saved_.c_lflag & ISIG) && suspend != _POSIX_VDISABLE) {
    for (const int end : {VEOL, VEOL2}) {
      if (readModes_.c_cc[end] != _POSIX_VDISABLE) continue;
      readModes_.c_cc[end] = suspend;
      readModes_.c_cc[VSUSP] = _POSIX_VDISABLE;
      suspendKey_ = static_cast<char>(suspend);
      break;
    }
  }
}

TerminalConsole::~TerminalConsole() {
  Flush();
  lineEditor_.reset();  // puts back the modes it found
  if (haveSaved_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

// Written here rather than through stdio: a signal (Ctrl-C during a
// listing) interrupts a write to a full terminal, and stdio would drop the
// rest of its buffer, cutting a line on the screen. Here the write goes on
// from where it stopped; only a terminal that is gone loses the bytes.
void TerminalConsole::Flush() {
  std::fflush(stdout);  // what the line editor wrote through stdio comes first
  std::size_t done = 0;
  while (done < unwritten_.size()) {
    const ssize_t n = write(STDOUT_FILENO, unwritten_.data() + done, unwritten_.size() - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (n < 0 && errno == EINTR)
      continue;
    else
      break;
  }
  unwritten_.clear();
}

void TerminalConsole::Emit(std::string_view bytes) {
  unwritten_.append(bytes);
  if (unwritten_.size() >= kOutputBlock) Flush();
}

void TerminalConsole::Write(std::string_view text) {
  Emit(text);
  NoteWritten(text);
}

void TerminalConsole::EndLine() {
  Emit("\n");
  // A line of its own goes to the screen at once, as from a terminal's
  // line-buffered output; only listings (WriteLines) go out in blocks.
  Flush();
  NoteLineEnd();
}

void TerminalConsole::WriteLines(std::string_view text, int /*count*/) {
  Emit(text);
  NoteLineEnd();
}

void TerminalConsole::ApplyModes() {
  if (!haveSaved_) return;
  termios modes = mode_ == Mode::kReading ? readModes_ : saved_;
  if (mode_ == Mode::kKeys) {
    modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // Ctrl-C stops a listing; a terminal that flushed its output queue on
    // it would cut the line on the screen, and the ruler would follow the cut.
    modes.c_lflag |= NOFLSH;
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

void TerminalConsole::SetMode(Mode mode) {
  if (!haveSaved_ || mode_ == mode) return;
  mode_ = mode;
  ApplyModes();
}

void TerminalConsole::EnterKeyMode() { SetMode(Mode::kKeys); }

void TerminalConsole::LeaveKeyMode() { SetMode(Mode::kRunning); }

void TerminalConsole::KeepPendingInput() {
  if (!haveSaved_) return;
  // Without canonical input a half typed line can be read too.
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  termios raw = modes;
  raw.c_lflag &= static_cast<tcflag_t>(~ICANON);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char buffer[256];
  for (ssize_t n; (n = read(STDIN_FILENO, buffer, sizeof buffer)) > 0;) {
    typedAhead_.append(buffer, static_cast<std::size_t>(n));
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

void TerminalConsole::StopHere() {
  Flush();
  if (haveSaved_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  StopUntilContinued();
  TakeContinueSignal();
  // Whatever the shell did with the terminal meanwhile.
  ApplyModes();
}

bool TerminalConsole::TakeStop() {
  const bool stop = TakeSuspendSignal();
  if (!TakeContinueSignal() && !stop) return false;
  // Keys the terminal holds would otherwise go to the shell, or be lost.
  KeepPendingInput();
  if (stop)
    StopHere();
  else
    ApplyModes();
  return true;
}

void TerminalConsole::RedrawPrompt(std::string_view typed) {
  // From the start of the line: after a shell's report that is a new line,
  // after a stop and continue from elsewhere the prompt's own.
  Emit("\r\x1b[K");
  Emit(WrittenOnLine());
  Emit(typed);
  Flush();
}

std::string TerminalConsole::ReadLine(int maxChars) {
  std::string line;
  Take(maxChars, line, false);
  return line;
}

bool TerminalConsole::ReadLineOrInterrupt(int maxChars, std::string& line) { return Take(maxChars, line, true); }

bool TerminalConsole::Take(int maxChars, std::string& result, bool interruptEnds) {
  SetMode(Mode::kReading);  // before the prompt shows: keys typed then are read so
  Flush();
  struct Running {
    TerminalConsole& console;
    ~Running() { console.SetMode(Mode::kRunning); }
  } running{*this};
  const std::size_t keep = maxChars > 0 ? static_cast<std::size_t>(maxChars) : 0;
  for (;;) {
    // A signal that ends the program comes before keys typed ahead.
    if (EndSignal()) throw InputEnded{EndSignal()};
    // Keys kept from a cursor query or a stop come first. The terminal did
    // not echo them, so they are shown here; a part line is completed by
    // typing on.
    std::string typed;
    const std::size_t lineEnd = typedAhead_.find('\n');
    for (std::size_t i = 0; i < std::min(lineEnd, typedAhead_.size()); ++i) {
      const char c = typedAhead_[i];
      if (haveSaved_ && static_cast<cc_t>(c) == saved_.c_cc[VERASE]) {
        if (!typed.empty()) typed.pop_back();
      } else {
        typed.push_back(c);
      }
    }
    typedAhead_.erase(0, lineEnd == std::string::npos ? std::string::npos : lineEnd + 1);
    Emit(typed);
    std::string line;
    if (lineEnd != std::string::npos) {
      EndLine();
    } else {
      Flush();
      std::string parts;  // the parts of the line that the suspend key ended
      // Room for the suspend keys, which are taken out of the line below.
      const LineReader::Result read = reader_.Read(keep + kSuspendKeyRoom, line, [&](std::string_view part) {
        if (suspendKey_ == '\0' || part.empty() || part.back() != suspendKey_) return;
        parts.append(part.substr(0, part.size() - 1));
        StopHere();
        RedrawPrompt(typed + parts);
      });
      if (read == LineReader::Result::kInterrupted && !EndSignal()) {
        // Stopped from elsewhere and going on: what was typed is kept and
        // shown again after the prompt.
        typedAhead_.insert(0, typed + parts);
        if (TakeStop()) {
          RedrawPrompt("");
          continue;
        }
        // Interrupted: the terminal has dropped what was typed; the prompt
        // comes again, or the question gives way.
        typedAhead_.clear();
        TakeInterruptSignal();
        if (interruptEnds) {
          EndLine();
          return false;
        }
        ShowPromptAgain();
        continue;
      }
      if (read != LineReader::Result::kLine) {
        // The shell's prompt and any report start on a line of their own.
        EndLine();
        throw InputEnded{EndSignal()};
      }
      NoteLineEnd();  // the terminal echoed the line end
      if (suspendKey_ != '\0') std::erase(line, suspendKey_);
    }
    if (!typed.empty() && lineEnd != std::string::npos && typed.back() == '\r') typed.pop_back();
    line = typed + line;
    if (line.size() > keep) line.resize(keep);
    result = line;
    NoteLineRead();
    return true;
  }
}

std::string TerminalConsole::ReadCommandLine(std::string_view prompt, int maxChars) {
  Flush();
  LeaveKeyMode();
  if (!lineEditor_) {
    lineEditor_ = std::make_unique<LineEditor>(stdin, stdout, stderr, DefaultHistoryFile());
    lineEditor_->OnStop([this] { return TakeStop(); });
  }
  if (!lineEditor_->Available()) return Console::ReadCommandLine(prompt, maxChars);
  const std::string promptText(prompt);
  std::string line;
  for (;;) {
    if (EndSignal()) throw InputEnded{EndSignal()};
    Flush();  // the line editor writes through stdio, after what is kept here
    // Keys kept from a cursor query are read first, as typed.
    switch (lineEditor_->Read(promptText.c_str(), line, &typedAhead_)) {
      case LineEditor::Result::kLine:
        if (maxChars >= 0 && static_cast<int>(line.size()) > maxChars) line.resize(static_cast<std::size_t>(maxChars));
        NoteLineRead();
        return line;
      case LineEditor::Result::kEnded: EndLine(); throw InputEnded{EndSignal()};
      case LineEditor::Result::kInterrupted:
        // The typed line is dropped and the prompt comes again on a line of
        // its own.
        TakeInterruptSignal();
        EndLine();
        break;
    }
  }
}

void TerminalConsole::Bell() {
  Emit("\a");
  Flush();
}

bool TerminalConsole::ReadRawByte(unsigned char& c, int timeoutMs) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  return read(STDIN_FILENO, &c, 1) == 1;
}

bool TerminalConsole::KeyWaiting() {
  TakeStop();  // Ctrl-Z during a listing: the listing goes on afterwards
  if (pendingKey_ < 0 && !typedAhead_.empty()) {
    pendingKey_ = static_cast<unsigned char>(typedAhead_.front());
    typedAhead_.erase(0, 1);
  }
  if (pendingKey_ >= 0) return true;
  if (!haveSaved_) return false;
  // From the first test on, keys pressed are neither echoed nor held for a line.
  EnterKeyMode();
  // A listing asks once per line; looking at the keyboard every few
  // milliseconds still stops it at once and keeps long listings fast.
  const long long now = NowMs();
  if (now - lastPollMs_ < kPollIntervalMs) return false;
  lastPollMs_ = now;
  Flush();  // the lines written so far are on screen while the user decides
  unsigned char c = 0;
  if (ReadRawByte(c, 0)) pendingKey_ = c;
  return pendingKey_ >= 0;
}

int TerminalConsole::ReadKey() {
  if (pendingKey_ < 0 && !typedAhead_.empty()) {
    pendingKey_ = static_cast<unsigned char>(typedAhead_.front());
    typedAhead_.erase(0, 1);
  }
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

void TerminalConsole::Clear() { Emit("\x1b[2J\x1b[H"); }

int TerminalConsole::CursorRow() {
  if (!haveSaved_) return 1;
  Flush();
  EnterKeyMode();  // the answer comes as input, unechoed; the next line read leaves the mode
  Emit("\x1b[6n");
  Flush();
  // Keys typed before the answer arrive ahead of it; they are kept in order.
  CursorReplyScanner scanner;
  const long long deadline = NowMs() + kCursorAnswerWaitMs;
  bool answered = false;
  unsigned char c = 0;
  for (long long left = kCursorAnswerWaitMs; left > 0 && !answered; left = deadline - NowMs()) {
    if (!ReadRawByte(c, static_cast<int>(left))) {
      if (SignalWaiting()) break;
      continue;
    }
    answered = scanner.Take(static_cast<char>(c));
  }
  if (!answered) scanner.GiveUp();
  typedAhead_ += scanner.Kept();
  return answered && scanner.Row() > 0 ? scanner.Row() : 1;
}

void TerminalConsole::MoveCursor(int column, int row) {
  Emit("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H");
}

void TerminalConsole::ClearToEndOfLine() { Emit("\x1b[K"); }

void TerminalConsole::ShowMessage(std::string_view text) {
  Flush();
  LeaveKeyMode();
  const std::string body(text);
  const std::string rule(body.size() + 4, '-');
  std::fprintf(stderr, "\a\n+%s+\n|  %s  |\n+%s+\n  Press Enter to close.", rule.c_str(), body.c_str(), rule.c_str());
  std::fflush(stderr);
  std::string ignored;
  reader_.Read(0, ignored);
}

void TerminalConsole::WriteError(std::string_view text) {
  Flush();
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void TerminalConsole::WriteNote(std::string_view text) {
  // Standard error gets it unless it is this very screen, where it would
  // stand twice.
  struct stat out {
  }, err{};
  const bool errorOnScreen = fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 &&
                             S_ISCHR(out.st_mode) && S_ISCHR(err.st_mode) && out.st_rdev == err.st_rdev;
  if (!errorOnScreen) WriteError(text);
  if (!WrittenOnLine().empty()) EndLine();  // the note starts a line of its own
  Write(text);
  EndLine();
}

bool TerminalConsole::TakeInterrupt() { return TakeInterruptSignal(); }

int TerminalConsole::PageLines() {
  // Asked anew for every page, so that a resized window counts from the
  // next page on, also one resized while the program was stopped.
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 && ioctl(STDIN_FILENO, TIOCGWINSZ, &size) != 0) {
    return kPageLines;
  }
  return PageLinesForRows(size.ws_row);
}

std::unique_ptr<Console> MakeProcessConsole() {
  InstallSignalHandlers();
  if (isatty(STDIN_FILENO)) {
    InstallSuspendHandlers();
    return std::make_unique<TerminalConsole>();
  }
  return std::make_unique<BatchConsole>(stdin, stdout, stderr);
}

}  // namespace tarnwick
