// The program's options, run through the real program: what each argument
// list prints, its exit status, and whether the editor went on to a file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/options.h"
#include "state/messages.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// Checks the command line from outside by forking the built binary once per case in a scratch
// directory and comparing what it leaves behind. The runner feeds standard input from a dot file
// there, sends both output streams to two more, waits for the child, and then gathers texts and
// status into one record. The cases share that directory and its three sample files, and run one
// after another because every run overwrites the same dot files. A separate test pins fragments of
// the usage and version texts, which the table takes as given.
struct Outcome {
  std::string out, err;
  int status = -1;
};

// A file that cannot be opened gives an empty string, so a missing capture looks the same as a
// silent program.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program in dir with the arguments and the typed lines on stdin.
Outcome RunIn(const fs::path& dir, const std::vector<std::string>& args, const std::string& typed) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the child opens it.
  std::ofstream(dir / ".stdin", std::ios::binary) << typed;
  const pid_t pid = fork();
  if (pid == 0) {
    // The directory changes first because the redirections below use relative names. _exit skips
    // the exit handlers and stdio buffers inherited from the test process.
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!freopen(".stdin", "rb", stdin) || !freopen(".stdout", "wb", stdout) || !freopen(".stderr", "wb", stderr)) {
      _exit(127);
    }
    // execv wants writable char pointers. The copies are complete before any pointer is taken, so
    // no later growth can move the strings.
    std::vector<std::string> copies = args;
    std::string program = TARNWICK_BINARY;
    std::vector<char*> argv = {program.data()};
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails; 127 matches no status in the table.
    _exit(127);
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  Outcome run;
  // A death by signal is mapped above 128, for example signal 11 to 139, so a crash cannot pass
  // for an expected 0, 1 or 2.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  run.out = ReadFile(dir / ".stdout");
  run.err = ReadFile(dir / ".stderr");
  return run;
}

TEST(Options, ArgumentListsOutputStatusAndFile) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("tarnwick-options-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Files named like options show that -x alone is refused although such a file exists, and that
  // -- or ./ reaches it. Each holds one line, hence the count of 1 expected below.
  for (const char* name : {"notes.txt", "--help", "-x"}) std::ofstream(dir / name) << "text of " << name << "\n";

  const std::string usage = UsageText();
  const std::string version = VersionText();
  const struct Case {
    std::vector<std::string> args;
    std::string out;  // the whole output, or empty when a file was opened
    std::string err;
    int status;
    std::string opened;  // the file the editor loaded, if any
  } cases[] = {
      {{"--help"}, usage, "", 0, ""},
      {{"-h"}, usage, "", 0, ""},
      {{"notes.txt", "--help"}, usage, "", 0, ""},
      {{"--version"}, version, "", 0, ""},
      {{"--version", "--help"}, version, "", 0, ""},
      {{"-x"}, "", "tarnwick: unknown option -x; try --help\n", 2, ""},
      {{"--verbose", "notes.txt"}, "", "tarnwick: unknown option --verbose; try --help\n", 2, ""},
      {{"--help", "-"}, "", "tarnwick: unknown option -; try --help\n", 2, ""},
      {{"--", "--help"}, "", "", 0, "--help"},
      {{"--", "-x"}, "", "", 0, "-x"},
      {{"./-x"}, "", "", 0, "./-x"},
      {{"notes.txt"}, "", "", 0, "notes.txt"},
      {{"--", "notes.txt"}, "", "", 0, "notes.txt"},
      // One file at most: a usage error, before anything else is done.
      {{"notes.txt", "other.txt"}, "", "tarnwick: one file at most; try --help\n", 2, ""},
      {{"--", "notes.txt", "--help"}, "", "tarnwick: one file at most; try --help\n", 2, ""},
      {{"--help", "a.txt", "b.txt"}, usage, "", 0, ""},
      {{"a.txt", "b.txt", "-x"}, "", "tarnwick: unknown option -x; try --help\n", 2, ""},
      // The line cap.
      {{"--max-lines", "5", "notes.txt"}, "", "", 0, "notes.txt"},
      {{"--max-lines=99999", "notes.txt"}, "", "", 0, "notes.txt"},
      {{"notes.txt", "--max-lines", "1"}, "", "", 0, "notes.txt"},
      {{"--max-lines", "0", "notes.txt"}, "", std::string(kBadMaxLines) + "\n", 2, ""},
      {{"--max-lines", "100000", "notes.txt"}, "", std::string(kBadMaxLines) + "\n", 2, ""},
      {{"--max-lines=", "notes.txt"}, "", std::string(kBadMaxLines) + "\n", 2, ""},
      {{"--max-lines", "-5", "notes.txt"}, "", std::string(kBadMaxLines) + "\n", 2, ""},
      {{"notes.txt", "--max-lines"}, "", std::string(kBadMaxLines) + "\n", 2, ""},
      {{"--max-lines", "5x"}, "", std::string(kBadMaxLines) + "\n", 2, ""},
      {{"--max-lines", "0", "--version"}, version, "", 0, ""},
      // A script's run: it needs its file, which must open; quiet, Q alone
      // writes nothing.
      {{"-s"}, "", std::string(kScriptNeedsFile) + "\n", 2, ""},
      {{"--script", "--max-lines", "5"}, "", std::string(kScriptNeedsFile) + "\n", 2, ""},
      {{"-s", "a.txt", "b.txt"}, "", "tarnwick: one file at most; try --help\n", 2, ""},
      {{"-s", "notes.txt"}, "", "", 0, ""},
      {{"notes.txt", "--script"}, "", "", 0, ""},
      {{"-s", "missing.txt"}, "", "tarnwick: missing.txt: No such file or directory\n", 1, ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += " " + a;
    const Outcome run = RunIn(dir, c.args, "Q\n");
    EXPECT_EQ(run.status, c.status) << shown;
    EXPECT_EQ(run.err, c.err) << shown;
    // An opened file is recognised by its load report alone, as the rest of the screen is not
    // compared. Script runs leave the name empty, so their silence is checked exactly.
    if (c.opened.empty()) {
      EXPECT_EQ(run.out, c.out) << shown;
    } else {
      EXPECT_NE(run.out.find(" 1 records read - " + c.opened + "\n"), std::string::npos) << shown << "\n" << run.out;
    }
  }
  fs::remove_all(dir);
}

// What the usage and the version say.
TEST(Options, UsageAndVersionTexts) {
  const std::string usage = UsageText();
  for (const char* part : {"Usage: tarnwick [--help | --version] [-s] [--max-lines N] [--] [FILE]", "-s, --script",
                           "--max-lines N", "batch mode", "recovery file", "TARNWICK_HELP", "../share/tarnwick",
                           "Exit status:", "  2      an unknown option"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  // The 13 characters include the newline, so a longer version such as 3.2.1 fails.
  EXPECT_EQ(VersionText().substr(0, 13), "Tarnwick 3.2\n");
}

}  // namespace
}  // namespace tarnwick
