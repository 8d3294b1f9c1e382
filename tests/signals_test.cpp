// The real program as a child process: on a pseudo-terminal for Ctrl-C,
// hang-ups and SIGTERM, and in batch mode for a closed or full standard
// output and an endless input line.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scratch_files.h"

namespace fs = std::filesystem;
using tarnwick::test::ReadFile;
using tarnwick::test::WriteFile;

namespace {

// A scratch directory for one test.
class Scratch : public tarnwick::test::ScratchDir {
 public:
  Scratch() : ScratchDir("signals") {}
};

// In the child: work in dir with a pinned locale and HOME, errors to a file,
// then become the program editing notes.txt.
[[noreturn]] void ExecProgram(const fs::path& dir) {
  if (chdir(dir.c_str()) != 0) _exit(127);
  const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (err < 0) _exit(127);
  dup2(err, STDERR_FILENO);
  close(err);
  setenv("HOME", dir.c_str(), 1);
  setenv("LC_ALL", "C", 1);
  std::string program = TARNWICK_BINARY, file = "notes.txt";
  char* argv[] = {program.data(), file.data(), nullptr};
  execv(program.c_str(), argv);
  _exit(127);
}

int Status(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

// The program on a pseudo-terminal; the test types and reads the screen.
class Terminal {
 public:
  explicit Terminal(const fs::path& dir) {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) ExecProgram(dir);
    if (master_ >= 0) fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~Terminal() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool Started() const { return pid_ > 0 && master_ >= 0; }
  pid_t Pid() const { return pid_; }

  void Type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // Reads the screen until it holds text after position from; gives where it ends.
  std::size_t WaitFor(const std::string& text, std::size_t from = 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      const std::size_t at = screen_.find(text, from);
      if (at != std::string::npos) return at + text.size();
      if (std::chrono::steady_clock::now() > deadline || !ReadSome(100)) {
        ADD_FAILURE() << "never shown: " << text << "\nscreen ends: " << screen_.substr(screen_.size() > 600 ? screen_.size() - 600 : 0);
        return std::string::npos;
      }
    }
  }
  // Reads on until the program ends; gives its exit status.
  int Wait() {
    int raw = 0;
    while (waitpid(pid_, &raw, WNOHANG) == 0) ReadSome(20);
    waited_ = true;
    return Status(raw);
  }
  void CloseMaster() {
    close(master_);
    master_ = -1;
  }
  int Master() const { return master_; }
  const std::string& Screen() const { return screen_; }
  std::size_t End() const { return screen_.size(); }

 private:
  bool ReadSome(int timeoutMs) {
    if (master_ < 0) {
      usleep(static_cast<useconds_t>(timeoutMs) * 1000);
      return true;
    }
    pollfd p{master_, POLLIN, 0};
    poll(&p, 1, timeoutMs);
    char buffer[65536];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) screen_.append(buffer, static_cast<std::size_t>(n));
    // Once the program has gone the terminal reads fail; the caller's wait ends it.
    if (n < 0 && errno == EIO) usleep(static_cast<useconds_t>(timeoutMs) * 1000);
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool waited_ = false;
  std::string screen_;
};

const std::string kNotes = "apple\r\nbanana\r\n";
const std::string kEdited = "Apple\r\nbanana\r\n";

// Starts the program on notes.txt and makes one edit.
void StartAndEdit(Terminal& t) {
  std::size_t at = t.WaitFor("Q to quit");
  at = t.WaitFor(">", at);
  t.Type("R 1 /a/A/\n");
  at = t.WaitFor("Apple", at);
  t.WaitFor(">", at);
}

TEST(Signals, CtrlCAtThePromptDropsTheLineAndTheProgramGoesOn) {
  Scratch dir;
  WriteFile(dir / "notes.txt", kNotes);
  Terminal t(dir.Path());
  ASSERT_TRUE(t.Started());
  StartAndEdit(t);
  std::size_t at = t.End();
  t.Type("D 1-*");
  t.WaitFor("D 1-*", at);
  t.Type("\x03");
  at = t.WaitFor("\n>", at);
  t.Type("I\n");
  at = t.WaitFor("subset mode: off", at);
  t.Type("\x1c");  // Ctrl-\ does the same
  at = t.WaitFor("\n>", at);
  t.Type("SAV\n");
  at = t.WaitFor("2 records written - notes.txt", at);
  t.WaitFor(">", at);
  t.Type("Q\n");
  EXPECT_EQ(t.Wait(), 0);
  EXPECT_EQ(ReadFile(dir / "notes.txt"), kEdited);
  EXPECT_FALSE(fs::exists(dir / "notes.txt.hup"));
  EXPECT_EQ(ReadFile(dir / "stderr.txt"), "");
}

TEST(Signals, CtrlCStopsAListingAndTheRulerFollows) {
  Scratch dir;
  std::string lines;
  for (int i = 1; i <= 16380; ++i) lines += "line " + std::to_string(i) + "\r\n";
  WriteFile(dir / "notes.txt", lines);
  Terminal t(dir.Path());
  ASSERT_TRUE(t.Started());
  // A full table is announced with a pause.
  std::size_t at = t.WaitFor("Press Enter to continue... ");
  t.Type("\n");
  at = t.WaitFor("Q to quit", at);
  at = t.WaitFor(">", at);
  t.Type("LA\n");
  at = t.WaitFor("line 100-", at);
  t.Type("\x03");
  at = t.WaitFor("...65...70\r\n>", at);
  EXPECT_EQ(t.Screen().find("line 16380-"), std::string::npos);
  t.Type("Q\n");
  EXPECT_EQ(t.Wait(), 0);
  // The terminal is left as it was found.
  termios settings{};
  ASSERT_EQ(tcgetattr(t.Master(), &settings), 0);
  EXPECT_TRUE(settings.c_lflag & ICANON);
  EXPECT_TRUE(settings.c_lflag & ECHO);
}

TEST(Signals, HangUpAndTerminationKeepTheEditsBesideTheFile) {
  for (const int signal : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal);
    Scratch dir;
    WriteFile(dir / "notes.txt", kNotes);
    Terminal t(dir.Path());
    ASSERT_TRUE(t.Started());
    StartAndEdit(t);
    kill(t.Pid(), signal);
    EXPECT_EQ(t.Wait(), 128 + signal) << t.Screen();
    EXPECT_EQ(ReadFile(dir / "notes.txt.hup"), kEdited);
    EXPECT_EQ(ReadFile(dir / "notes.txt"), kNotes);
    EXPECT_EQ(ReadFile(dir / "stderr.txt"), "tarnwick: unsaved changes written to notes.txt.hup\n");
  }
}

TEST(Signals, WithoutEditsNothingIsWritten) {
  for (const int signal : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal);
    Scratch dir;
    WriteFile(dir / "notes.txt", kNotes);
    Terminal t(dir.Path());
    ASSERT_TRUE(t.Started());
    const std::size_t at = t.WaitFor("Q to quit");
    t.WaitFor(">", at);
    kill(t.Pid(), signal);
    EXPECT_EQ(t.Wait(), 128 + signal);
    EXPECT_FALSE(fs::exists(dir / "notes.txt.hup"));
    EXPECT_FALSE(fs::exists(dir / "tarnwick.hup"));
    EXPECT_EQ(ReadFile(dir / "notes.txt"), kNotes);
    EXPECT_EQ(ReadFile(dir / "stderr.txt"), "");
  }
}

TEST(Signals, ClosingTheTerminalKeepsTheEdits) {
  Scratch dir;
  WriteFile(dir / "notes.txt", kNotes);
  Terminal t(dir.Path());
  ASSERT_TRUE(t.Started());
  StartAndEdit(t);
  t.CloseMaster();
  // The failed read and the hang-up signal race; either ends the program.
  const int status = t.Wait();
  EXPECT_TRUE(status == 1 || status == 128 + SIGHUP) << status;
  EXPECT_EQ(ReadFile(dir / "notes.txt.hup"), kEdited);
  EXPECT_EQ(ReadFile(dir / "notes.txt"), kNotes);
}

// Batch mode: the typed lines come from a file, standard output goes to out
// (-1: a pipe the test reads one line from and then closes).
struct BatchRun {
  int status = -1;
  long maxResidentKb = 0;
};

BatchRun RunBatch(const fs::path& dir, const fs::path& input, const char* out) {
  int pipeEnds[2] = {-1, -1};
  if (out == nullptr && pipe(pipeEnds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(input.c_str(), O_RDONLY);
    const int o = out ? open(out, O_WRONLY) : pipeEnds[1];
    if (in < 0 || o < 0) _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(o, STDOUT_FILENO);
    if (out == nullptr) close(pipeEnds[0]);
    ExecProgram(dir);
  }
  if (out == nullptr) {
    close(pipeEnds[1]);
    // The first line is read, then the reader goes away.
    char c = 0;
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') {
    }
    close(pipeEnds[0]);
  }
  BatchRun run;
  int raw = 0;
  rusage usage{};
  wait4(pid, &raw, 0, &usage);
  run.status = Status(raw);
  run.maxResidentKb = usage.ru_maxrss;
  return run;
}

TEST(BatchOutput, AClosedOrFullOutputStopsTheWritingNotTheScript) {
  for (const char* out : {static_cast<const char*>(nullptr), "/dev/full"}) {
    SCOPED_TRACE(out ? out : "closed pipe");
    Scratch dir;
    std::string lines;
    for (int i = 1; i <= 16000; ++i) lines += "line " + std::to_string(i) + "\r\n";
    WriteFile(dir / "notes.txt", lines);
    // Far more listing than a pipe and the program's buffer hold, then the save.
    WriteFile(dir / "cmd", "LA\nLA\nR 1 /line/LINE/\nSAV\nLA\nQ\n");
    const BatchRun run = RunBatch(dir.Path(), dir / "cmd", out);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(ReadFile(dir / "notes.txt").substr(0, 16), "LINE 1\r\nline 2\r\n");
    EXPECT_EQ(ReadFile(dir / "stderr.txt"), "tarnwick: standard output could not be written; output was lost\n");
  }
}

TEST(BatchInput, AnEndlessLineKeepsMemoryBounded) {
  Scratch dir;
  WriteFile(dir / "notes.txt", kNotes);
  WriteFile(dir / "short", "x\n");
  WriteFile(dir / "long", std::string(10 << 20, 'x'));
  const BatchRun small = RunBatch(dir.Path(), dir / "short", "/dev/null");
  const BatchRun large = RunBatch(dir.Path(), dir / "long", "/dev/null");
  EXPECT_EQ(small.status, 0);
  // The long line, cut to a line's length, is no command: a script learns so.
  EXPECT_EQ(large.status, 1);
  // The 10 MB line costs no more than a few pages over a one-character line.
  EXPECT_LT(large.maxResidentKb - small.maxResidentKb, 2048) << small.maxResidentKb << " " << large.maxResidentKb;
}

}  // namespace
