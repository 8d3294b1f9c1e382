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
#include <vector>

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
      {{"R 1 /a/A/", "Q", "n"}, 0, 0, false},          // an explicit no
      {{"R 1 /a/A/", "Q", "q"}, 0, 0, false},          // Q at the question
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
  test::Editor editor(SystemFiles());
  test::AddLines(editor.state, {"kept  ", "", "too"});
  editor.state.command.modified = true;
  editor.state.outputName = (dir / "gone" / "notes.txt").string();
  editor.state.crLfLineEnds = true;
  KeepUnsavedLines(editor.state);
  EXPECT_EQ(ReadFile(dir / "home" / "tarnwick.hup"), "kept\r\n\r\ntoo\r\n");
  EXPECT_EQ(editor.console.messages,
            "tarnwick: unsaved changes written to " + (dir / "home" / "tarnwick.hup").string() + "\n");

  // A recovery name that is the output file itself under another name is
  // never written through: the next free name beside it is taken.
  const std::string file = dir.Write("notes.txt", kNotes);
  fs::create_hard_link(file, file + ".hup");
  editor.state.outputName = file;
  editor.state.crLfLineEnds = false;
  editor.console.messages.clear();
  KeepUnsavedLines(editor.state);
  EXPECT_EQ(ReadFile(file), kNotes);
  EXPECT_EQ(ReadFile(file + ".hup.1"), "kept\n\ntoo\n");
  EXPECT_EQ(editor.console.messages, "tarnwick: unsaved changes written to " + file + ".hup.1\n");
  EXPECT_EQ(ReadFile(dir / "home" / "tarnwick.hup"), "kept\r\n\r\ntoo\r\n");

  // Nowhere to write: said so, in one line.
  setenv("HOME", (dir / "no home").c_str(), 1);
  editor.state.outputName = (dir / "gone" / "notes.txt").string();
  editor.console.messages.clear();
  KeepUnsavedLines(editor.state);
  EXPECT_EQ(editor.console.messages, "tarnwick: unsaved changes could not be written to " +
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
  test::Editor editor;
  test::AddLines(editor.state, {"kept  ", "too"});
  editor.state.command.modified = true;
  editor.state.outputName = "notes.txt";
  editor.files.FailAt(FileCall::kWrite, 1, ENOMEM, /*throwBadAlloc=*/true);  // writing notes.txt.hup
  EXPECT_NO_THROW(KeepUnsavedLines(editor.state));
  const std::string home = (dir / "home" / "tarnwick.hup").string();
  EXPECT_EQ(editor.console.messages, "tarnwick: unsaved changes written to " + home + "\n");
  EXPECT_EQ(editor.files.Content(home), "kept\ntoo\n");
  EXPECT_FALSE(editor.files.Exists("notes.txt.hup"));
}

// Whatever stands at the recovery name is left as it is: a link to another
// file, a link to nothing, a hard link, an earlier recovery file. The lines
// go to the first free name beside it.
TEST(Recovery, NothingAtTheRecoveryNameIsWrittenThrough) {
  enum class Setup { kSymlink, kDanglingSymlink, kHardLink, kEarlierFile, kTwoEarlierFiles };
  struct Case {
    Setup setup;
    std::string written;  // the name the lines go to, after notes.txt
  } cases[] = {
      {Setup::kSymlink, ".hup.1"},     {Setup::kDanglingSymlink, ".hup.1"}, {Setup::kHardLink, ".hup.1"},
      {Setup::kEarlierFile, ".hup.1"}, {Setup::kTwoEarlierFiles, ".hup.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.setup));
    ScratchHome dir;
    const std::string file = dir.Write("notes.txt", kNotes);
    const std::string precious = dir.Write("precious.txt", "precious\n");
    const std::string hup = file + ".hup";
    switch (c.setup) {
      case Setup::kSymlink: fs::create_symlink("precious.txt", hup); break;
      case Setup::kDanglingSymlink: fs::create_symlink("missing.txt", hup); break;
      case Setup::kHardLink: fs::create_hard_link(precious, hup); break;
      case Setup::kEarlierFile: dir.Write("notes.txt.hup", "earlier\n"); break;
      case Setup::kTwoEarlierFiles:
        dir.Write("notes.txt.hup", "earlier\n");
        dir.Write("notes.txt.hup.1", "later\n");
        break;
    }
    const Ending run = RunOn(file, {"R 1 /a/A/"}, SIGHUP);
    EXPECT_EQ(run.status, 129);
    EXPECT_EQ(run.messages, "tarnwick: unsaved changes written to " + file + c.written + "\n");
    EXPECT_EQ(ReadFile(file + c.written), "Apple\r\nbanana\r\n");
    EXPECT_EQ(ReadFile(file), kNotes);
    EXPECT_EQ(ReadFile(precious), "precious\n");
    EXPECT_FALSE(fs::exists(dir / "missing.txt"));
    if (c.setup == Setup::kSymlink || c.setup == Setup::kDanglingSymlink) {
      EXPECT_TRUE(fs::is_symlink(hup));
    }
    if (c.setup == Setup::kEarlierFile || c.setup == Setup::kTwoEarlierFiles) {
      EXPECT_EQ(ReadFile(hup), "earlier\n");
    }
    if (c.setup == Setup::kTwoEarlierFiles) {
      EXPECT_EQ(ReadFile(hup + ".1"), "later\n");
    }
    // The recovery file is the user's alone.
    EXPECT_EQ(fs::status(file + c.written).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
  }
}

// Sets the time zone for the time the notice names, and puts it back.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    if (old) old_ = old;
    hadOne_ = old != nullptr;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (hadOne_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string old_;
  bool hadOne_ = false;
};

constexpr long long kChristmas = 1798207410LL * 1000000000LL;  // 2026-12-25 14:03:30 UTC

// A recovery file of the input file that is newer than the file is named
// before the first prompt, with the time it was written; an older one, a
// link at a recovery name and one of another file are not.
TEST(Recovery, TheStartSaysWhenAnEarlierRunLeftUnsavedChanges) {
  TimeZone utc("UTC");
  MemoryConsole console;
  MemoryFileSystem files;
  files.SetFile("notes.txt", kNotes);
  files.SetModifiedTime("notes.txt", kChristmas - 3600LL * 1000000000LL);
  files.SetFile("notes.txt.hup", "Apple\n");
  files.SetModifiedTime("notes.txt.hup", kChristmas);
  files.SetFile("notes.txt.hup.1", "older\n");
  files.SetModifiedTime("notes.txt.hup.1", kChristmas - 7200LL * 1000000000LL);
  files.MakeSymlink("notes.txt.hup.2", "notes.txt.hup");
  files.SetFile("notes.txt.hup.3", "newest\n");
  files.SetModifiedTime("notes.txt.hup.3", kChristmas + 60LL * 1000000000LL);
  files.SetFile("other.txt.hup", "x\n");
  console.lines = {"Q"};
  EXPECT_EQ(RunProgram(console, files, {"notes.txt"}, "/bin/tarnwick"), 0);
  const std::string note = "; RES does not read it, open it as a file to use it\n";
  EXPECT_NE(console.output.find(" 2 records read - notes.txt\n"
                                " notes.txt.hup holds unsaved changes of an earlier run (2026-12-25 14:03)" +
                                note + " notes.txt.hup.3 holds unsaved changes of an earlier run (2026-12-25 14:04)" +
                                note + "\n At any time enter H for help or Q to quit\n"),
            std::string::npos)
      << console.output;
  EXPECT_EQ(console.output.find("hup.1"), std::string::npos);
  EXPECT_EQ(console.output.find("hup.2"), std::string::npos);
  EXPECT_EQ(console.output.find("other.txt"), std::string::npos);

  // The file saved since: the recovery file is older, nothing is said.
  MemoryConsole later;
  files.SetModifiedTime("notes.txt", kChristmas + 3600LL * 1000000000LL);
  later.lines = {"Q"};
  EXPECT_EQ(RunProgram(later, files, {"notes.txt"}, "/bin/tarnwick"), 0);
  EXPECT_EQ(later.output.find("holds unsaved changes"), std::string::npos) << later.output;

  // A file that is gone, made anew: its recovery file is named.
  MemoryConsole anew;
  files.Remove("notes.txt");
  anew.lines = {"y", "Q", "n"};
  EXPECT_EQ(RunProgram(anew, files, {"notes.txt"}, "/bin/tarnwick"), 0);
  EXPECT_NE(anew.output.find(" notes.txt.hup holds unsaved changes of an earlier run (2026-12-25 14:03)" + note),
            std::string::npos)
      << anew.output;
}

}  // namespace
}  // namespace tarnwick
