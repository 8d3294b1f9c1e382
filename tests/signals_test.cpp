// The real program as a child process: on a pseudo-terminal for Ctrl-C,
// hang-ups and SIGTERM, and in batch mode for a closed or full standard
// output and an endless input line.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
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

#include "tests/pseudo_terminal.h"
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

// The program on notes.txt in dir, on a pseudo-terminal.
class Terminal : public tarnwick::test::PseudoTerminal {
 public:
  explicit Terminal(const fs::path& dir)
      : PseudoTerminal([dir] {
          ExecProgram(dir);
          return 127;
        }) {}
};

const std::string kNotes = "apple\r\nbanana\r\n";
const std::string kEdited = "Apple\r\nbanana\r\n";

// Starts the program on notes.txt and makes one edit.
void StartAndEdit(Terminal& t) {
  EXPECT_TRUE(t.WaitFor("Q to quit") && t.WaitFor(">")) << t.Screen();
  t.Type("R 1 /a/A/\n");
  EXPECT_TRUE(t.WaitFor("Apple") && t.WaitFor(">")) << t.Screen();
}

TEST(Signals, CtrlCAtThePromptDropsTheLineAndTheProgramGoesOn) {
  Scratch dir;
  WriteFile(dir / "notes.txt", kNotes);
  Terminal t(dir.Path());
  ASSERT_TRUE(t.Started());
  StartAndEdit(t);
  t.Type("D 1-*");
  ASSERT_TRUE(t.WaitFor("D 1-*")) << t.Screen();
  t.Type("\x03");
  ASSERT_TRUE(t.WaitFor("\n>")) << t.Screen();
  t.Type("I\n");
  ASSERT_TRUE(t.WaitFor("subset mode: off")) << t.Screen();
  t.Type("\x1c");  // Ctrl-\ does the same
  ASSERT_TRUE(t.WaitFor("\n>")) << t.Screen();
  t.Type("SAV\n");
  ASSERT_TRUE(t.WaitFor("2 records written - notes.txt") && t.WaitFor(">")) << t.Screen();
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
  ASSERT_TRUE(t.WaitFor("Press Enter to continue... ")) << t.Screen();
  t.Type("\n");
  ASSERT_TRUE(t.WaitFor("Q to quit") && t.WaitFor(">")) << t.Screen();
  t.Type("LA\n");
  ASSERT_TRUE(t.WaitFor("line 100-")) << t.Screen();
  t.Type("\x03");
  ASSERT_TRUE(t.WaitFor("...65...70\r\n>")) << t.Screen().substr(t.Screen().size() - 600);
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
    // The screen says it too, before the terminal is given back.
    EXPECT_NE(t.Screen().find("tarnwick: unsaved changes written to notes.txt.hup"), std::string::npos) << t.Screen();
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
    ASSERT_TRUE(t.WaitFor("Q to quit") && t.WaitFor(">")) << t.Screen();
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

// The questions on a terminal while lines are unsaved: Enter asks again,
// Ctrl-C goes back to the prompt with the command not done, and at the help
// pager's quit question y goes back to the prompt and n ends without saving.
TEST(Questions, OnATerminalNoSingleKeyDropsTheEdits) {
  enum class Then { kNo, kYes, kCtrlC };
  for (const Then then : {Then::kNo, Then::kYes, Then::kCtrlC}) {
    SCOPED_TRACE(static_cast<int>(then));
    Scratch dir;
    WriteFile(dir / "notes.txt", kNotes);
    Terminal t(dir.Path());
    ASSERT_TRUE(t.Started());
    StartAndEdit(t);
    t.Type("H ALL\n");
    ASSERT_TRUE(t.WaitFor("or press enter to exit) > ")) << t.Screen();
    t.Type("q\n");
    ASSERT_TRUE(t.WaitFor(" exit from help to save file? y/n > ")) << t.Screen();
    t.Type("\n");
    ASSERT_TRUE(t.WaitFor(" please answer y or n") && t.WaitFor(" exit from help to save file? y/n > ")) << t.Screen();
    if (then == Then::kNo) {
      t.Type("n\n");
      EXPECT_EQ(t.Wait(), 0) << t.Screen();
      EXPECT_FALSE(fs::exists(dir / "notes.txt.hup"));
      EXPECT_EQ(ReadFile(dir / "notes.txt"), kNotes);
      continue;
    }
    t.Type(then == Then::kYes ? "y\n" : "\x03");
    ASSERT_TRUE(t.WaitFor("\n>")) << t.Screen();
    // Back at the prompt: Ctrl-C at the save question drops Q as well.
    t.Type("Q\n");
    ASSERT_TRUE(t.WaitFor(" save current file? y/n > ")) << t.Screen();
    t.Type("\x03");
    ASSERT_TRUE(t.WaitFor("\n>")) << t.Screen();
    t.Type("SAV\n");
    ASSERT_TRUE(t.WaitFor("2 records written - notes.txt") && t.WaitFor(">")) << t.Screen();
    t.Type("Q\n");
    EXPECT_EQ(t.Wait(), 0) << t.Screen();
    EXPECT_EQ(ReadFile(dir / "notes.txt"), kEdited);
  }
}

// An end signal that has arrived is acted on before the next command, also
// when that command was read ahead with the one running: here the program
// is blocked writing a long listing to a pipe that nobody reads when
// SIGTERM comes, and the lines after it never run.
TEST(BatchInput, AnEndSignalComesBeforeTheLinesReadAhead) {
  Scratch dir;
  std::string lines;
  for (int i = 1; i <= 16000; ++i) lines += "line " + std::to_string(i) + "\r\n";
  WriteFile(dir / "notes.txt", lines);
  WriteFile(dir / "cmd", "LA\nR 1 /line/LINE/\nSAV\nQ\n");
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open((dir / "cmd").c_str(), O_RDONLY);
    if (in < 0) _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    ExecProgram(dir.Path());
  }
  close(out[1]);
  // The listing has begun once output arrives; soon after the pipe is full.
  pollfd p{out[0], POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 20000), 1);
  usleep(300 * 1000);
  kill(pid, SIGTERM);
  char buffer[65536];
  while (read(out[0], buffer, sizeof buffer) > 0) {
  }
  close(out[0]);
  int raw = 0;
  waitpid(pid, &raw, 0);
  EXPECT_EQ(Status(raw), 128 + SIGTERM);
  EXPECT_TRUE(ReadFile(dir / "notes.txt") == lines);
  EXPECT_FALSE(fs::exists(dir / "notes.txt.hup"));
}

// Saves killed at any moment: SA to a new name leaves either the whole file
// or nothing at the name, SAV leaves the old file or the new one, and the
// temporaries the killed saves leave go at the next save into the directory.
TEST(KilledSaves, LeaveAWholeFileOrNothingAndTheirTemporariesGo) {
  Scratch dir;
  std::string lines;
  for (int i = 1; i <= 99999; ++i) lines += std::string(150, static_cast<char>('a' + i % 26)) + "\n";
  WriteFile(dir / "notes.txt", lines);
  std::string edited = lines;
  edited[0] = 'X';
  WriteFile(dir / "cmd", "\nR 1 /b/X/\nSA fresh.txt\nSAV\nQ\n");  // Enter at the full load
  const auto run = [&](int killAfterMs) {
    const pid_t pid = fork();
    if (pid == 0) {
      const int in = open((dir / "cmd").c_str(), O_RDONLY);
      const int null = open("/dev/null", O_WRONLY);
      if (in < 0 || null < 0) _exit(127);
      dup2(in, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      if (chdir(dir.Path().c_str()) != 0) _exit(127);
      std::string program = TARNWICK_BINARY, option = "--max-lines", cap = "99999", file = "notes.txt";
      char* argv[] = {program.data(), option.data(), cap.data(), file.data(), nullptr};
      execv(program.c_str(), argv);
      _exit(127);
    }
    if (killAfterMs >= 0) {
      usleep(static_cast<useconds_t>(killAfterMs) * 1000);
      kill(pid, SIGKILL);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    return Status(raw);
  };
  // How long a whole run takes, to spread the kills over it.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(run(-1), 0);
  const long long wholeMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(ReadFile(dir / "fresh.txt") == edited);
  int temporariesLeft = 0;
  for (int k = 0; k < 16; ++k) {
    fs::remove(dir / "fresh.txt");
    WriteFile(dir / "notes.txt", lines);
    run(static_cast<int>(wholeMs * k / 14));
    if (fs::exists(dir / "fresh.txt")) {
      EXPECT_TRUE(ReadFile(dir / "fresh.txt") == edited) << "kill " << k;
    }
    const std::string notes = ReadFile(dir / "notes.txt");
    EXPECT_TRUE(notes == lines || notes == edited) << "kill " << k;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
      if (entry.path().filename().string().find(".tarnwick-") != std::string::npos) ++temporariesLeft;
    }
  }
  // A save that runs to its end into the directory removes them all.
  fs::remove(dir / "fresh.txt");
  WriteFile(dir / "notes.txt", lines);
  ASSERT_EQ(run(-1), 0);
  for (const auto& entry : fs::directory_iterator(dir.Path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tarnwick-"), std::string::npos) << entry.path();
  }
  RecordProperty("temporaries left by kills", temporariesLeft);
}

}  // namespace
