// Where unsaved lines go when the program ends without the user dropping
// them, and which ends drop them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/recovery.h"
#include "editor/run_program.h"
#include "platform/memory_console.h"
#include "platform/memory_files.h"
#include "tests/scratch_files.h"
#include "tests/test_support.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;

// A scratch directory that is also $HOME while the test runs.
class ScratchHome : public test::ScratchDir {
 public:
  ScratchHome() : ScratchDir("recovery") {
    fs::create_directories(Path() / "home");
    const char* home = std::getenv("HOME");
    if (home) oldHome_ = home;
    setenv("HOME", (Path() / "home").c_str(), 1);
  }
  ~ScratchHome() { setenv("HOME", oldHome_.c_str(), 1); }

 private:
  std::string oldHome_;
};

const std::string kNotes = "apple\r\nbanana\r\n";

struct Ending {
  int status;
  std::string messages;
};

Ending RunOn(const std::string& file, std::vector<std::string> typed, int endSignal = 0) {
  MemoryConsole console;
  console.lines.assign(typed.begin(), typed.end());
  console.endSignal = endSignal;
  const int status = RunProgram(console, {file}, "/bin/tarnwick");
  return {status, console.messages};
}

TEST(Recovery, EveryEndButTheUsersChoiceKeepsTheEdits) {
  struct Case {
    std::vector<std::string> typed;
    int signal;
    int status;
    bool kept;
  } cases[] = {
      {{"R 1 /a/A/"}, SIGHUP, 129, true},
      {{"R 1 /a/A/"}, SIGTERM, 143, true},
      {{"R 1 /a/A/"}, 0, 1, true},  // the input ended
      {{"L"}, SIGHUP, 129, false},
      {{"L"}, 0, 0, false},
      {{"R 1 /a/A/", "Q", "n"}, 0, 0, false},           // an explicit no
      {{"R 1 /a/A/", "Q", "q"}, 0, 0, false},           // Q at the question
      {{"R 1 /a/A/", "NF", "n"}, SIGHUP, 129, false},  // a new file, nothing changed yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.size() > 1 ? c.typed[1] : c.typed[0]);
    SCOPED_TRACE(c.signal);
    ScratchHome dir;
    const std::string file = dir.Write("notes.txt", kNotes);
    const Ending run = RunOn(file, c.typed, c.signal);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(ReadFile(file), kNotes);
    EXPECT_EQ(fs::exists(file + ".hup"), c.kept);
    if (c.kept) {
      EXPECT_EQ(ReadFile(file + ".hup"), "Apple\r\nbanana\r\n");
      EXPECT_EQ(run.messages, "tarnwick: unsaved changes written to " + file + ".hup\n");
    } else {
      EXPECT_EQ(run.messages, "");
    }
  }
}

TEST(Recovery, HomeWhenTheFilesDirectoryCannotTakeIt) {
  ScratchHome dir;
  MemoryConsole console;
  EditorState state(console);
  test::AddLines(state, {"kept  ", "", "too"});
  state.command.modified = true;
  state.outputName = (dir / "gone" / "notes.txt").string();
  state.crLfLineEnds = true;
  KeepUnsavedLines(state);
  EXPECT_EQ(ReadFile(dir / "home" / "tarnwick.hup"), "kept\r\n\r\ntoo\r\n");
  EXPECT_EQ(console.messages, "tarnwick: unsaved changes written to " + (dir / "home" / "tarnwick.hup").string() + "\n");

  // A recovery name that is the output file itself under another name is
  // never written through: the next free name beside it is taken.
  const std::string file = dir.Write("notes.txt", kNotes);
  fs::create_hard_link(file, file + ".hup");
  state.outputName = file;
  state.crLfLineEnds = false;
  console.messages.clear();
  KeepUnsavedLines(state);
  EXPECT_EQ(ReadFile(file), kNotes);
  EXPECT_EQ(ReadFile(file + ".hup.1"), "kept\n\ntoo\n");
  EXPECT_EQ(console.messages, "tarnwick: unsaved changes written to " + file + ".hup.1\n");
  EXPECT_EQ(ReadFile(dir / "home" / "tarnwick.hup"), "kept\r\n\r\ntoo\r\n");

  // Nowhere to write: said so, in one line.
  setenv("HOME", (dir / "no home").c_str(), 1);
  state.outputName = (dir / "gone" / "notes.txt").string();
  console.messages.clear();
  KeepUnsavedLines(state);
  EXPECT_EQ(console.messages, "tarnwick: unsaved changes could not be written to " +
                                  (dir / "gone" / "notes.txt.hup").string() + " or " +
                                  (dir / "no home" / "tarnwick.hup").string() + "\n");
}

// Memory running out outside any command (here in the file-name dialogue,
// which looks for the name with its default extension) ends through the
// fatal report with its status, not by the exception leaving the program;
// before the first prompt it ends with a word of its own and status 1.
TEST(Recovery, MemoryOutOutsideACommandEndsThroughTheFatalReport) {
  {
    MemoryConsole console;
    MemoryFileSystem files;
    files.FailAt(FileCall::kOpen, 1, ENOMEM, /*throwBadAlloc=*/true);
    EXPECT_EQ(RunProgram(console, files, {"notes"}, "/bin/tarnwick"), 1);
    EXPECT_EQ(console.messages, "");
    EXPECT_TRUE(console.output.ends_with("\n not enough memory to start\n")) << console.output;
  }
  // After NF, in the dialogue of the new run.
  MemoryConsole console;
  MemoryFileSystem files;
  files.SetFile("notes.txt", kNotes);
  files.FailAt(FileCall::kOpen, 2, ENOMEM, /*throwBadAlloc=*/true);  // after the load's
  console.lines = {"NF", "other"};
  EXPECT_EQ(RunProgram(console, files, {"notes.txt"}, "/bin/tarnwick"), 999);
  EXPECT_EQ(console.messages, "Not enough memory to go on\n");
}

// Memory running out while the recovery file is written beside the file:
// the next place is tried, and the lines reach it.
TEST(Recovery, MemoryOutAtTheFirstPlaceTriesTheNext) {
  ScratchHome dir;
  MemoryConsole console;
  MemoryFileSystem files;
  files.SetFile("notes.txt", kNotes);
  files.FailAt(FileCall::kOpen, 2, ENOMEM, /*throwBadAlloc=*/true);  // after the load's
  console.lines = {"R 1 /a/A/"};
  EXPECT_EQ(RunProgram(console, files, {"notes.txt"}, "/bin/tarnwick"), 1);
  const std::string home = (dir / "home" / "tarnwick.hup").string();
  EXPECT_EQ(console.messages, "tarnwick: unsaved changes written to " + home + "\n");
  EXPECT_EQ(files.Content(home), "Apple\r\nbanana\r\n");
  EXPECT_FALSE(files.Exists("notes.txt.hup"));
  EXPECT_EQ(files.Content("notes.txt"), kNotes);
}

// Memory running out while the lines are written beside the file: the part
// written goes, the next place is tried all the same, and the end goes on.
TEST(Recovery, MemoryOutWhileLookingAtAPlaceTriesTheNext) {
  ScratchHome dir;
  MemoryConsole console;
  MemoryFileSystem files;
  EditorState state(console, files);
  test::AddLines(state, {"kept  ", "too"});
  state.command.modified = true;
  state.outputName = "notes.txt";
  files.FailAt(FileCall::kWrite, 1, ENOMEM, /*throwBadAlloc=*/true);  // writing notes.txt.hup
  EXPECT_NO_THROW(KeepUnsavedLines(state));
  const std::string home = (dir / "home" / "tarnwick.hup").string();
  EXPECT_EQ(console.messages, "tarnwick: unsaved changes written to " + home + "\n");
  EXPECT_EQ(files.Content(home), "kept\ntoo\n");
  EXPECT_FALSE(files.Exists("notes.txt.hup"));
}

}  // namespace
}  // namespace tarnwick
