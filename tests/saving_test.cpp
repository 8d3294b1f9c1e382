// Saving, restoring and quitting on a bad day: every failure the in-memory
// files can inject leaves the file on disk as it was, the session going on
// and the changes still unsaved. Also what a successful save keeps (the
// permission bits, the file behind a link) and the questions around it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editor/careful_save.h"
#include "editor/dispatcher.h"
#include "editor/run_program.h"
#include "editor/startup.h"
#include "platform/files.h"
#include "platform/memory_console.h"
#include "platform/memory_files.h"
#include "state/command_codes.h"
#include "state/messages.h"
#include "state/program_exit.h"
#include "tests/test_support.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// 2000 lines of 100 characters: four blocks written, so a failure can come
// in the middle of the file.
std::string BigContent() {
  std::string content;
  for (int i = 0; i < 2000; ++i) content += std::string(95, 'a' + i % 26) + std::to_string(10000 + i) + "\r\n";
  return content;
}

// An editor on in-memory files with notes.txt loaded, as after start-up.
struct EditorOnNotes : test::Editor {
  explicit EditorOnNotes(const std::string& content = "one\r\ntwo\r\n") {
    files.SetFile("notes.txt", content);
    Load("notes.txt");
    NoteOutputStamp(state, "notes.txt");
    state.outputStatus = OutputStatus::kWritten;
  }
};

std::string Error(int position, int error, const std::string& name) {
  return " An I/O error has occurred at " + std::to_string(position) + ". The result code is " + std::to_string(error) +
         " (" + std::strerror(error) + ") - " + name + "\n";
}

TEST(SaveFailures, LeaveTheFileTheSessionAndTheChanges) {
  enum class Setup { kWritten, kAppended, kHardLinked, kLockedDirectory, kOtherNew, kOtherAppend };
  struct Case {
    const char* what;
    Setup setup;
    std::string command;
    std::vector<std::string> answers;
    FileCall call;
    int nth;
    int error;
    bool badAlloc;
    int position;
  } cases[] = {
      {"SAV, third write", Setup::kWritten, "SAV", {}, FileCall::kWrite, 3, ENOSPC, false, 387},
      {"SAV, first write", Setup::kWritten, "SAV", {}, FileCall::kWrite, 1, EFBIG, false, 387},
      {"SAV, new file not made", Setup::kWritten, "SAV", {}, FileCall::kOpen, 1, EACCES, false, 387},
      {"SAV, out of memory at open", Setup::kWritten, "SAV", {}, FileCall::kOpen, 1, ENOMEM, true, 387},
      {"SAV, out of memory writing", Setup::kWritten, "SAV", {}, FileCall::kWrite, 2, ENOMEM, true, 387},
      {"SAV, sync", Setup::kWritten, "SAV", {}, FileCall::kSync, 1, EIO, false, 387},
      {"SAV, close", Setup::kWritten, "SAV", {}, FileCall::kClose, 1, EIO, false, 387},
      {"SAV, permissions", Setup::kWritten, "SAV", {}, FileCall::kSetPermissions, 1, EPERM, false, 387},
      {"SAV, rename", Setup::kWritten, "SAV", {}, FileCall::kRename, 1, EXDEV, false, 387},
      {"SAV appended, third write", Setup::kAppended, "SAV", {}, FileCall::kWrite, 3, ENOSPC, false, 387},
      {"SAV appended, open", Setup::kAppended, "SAV", {}, FileCall::kOpen, 1, EACCES, false, 387},
      {"SAV appended, sync", Setup::kAppended, "SAV", {}, FileCall::kSync, 1, EIO, false, 387},
      {"SAV appended, close", Setup::kAppended, "SAV", {}, FileCall::kClose, 1, EIO, false, 387},
      {"SAV appended, out of memory", Setup::kAppended, "SAV", {}, FileCall::kWrite, 2, ENOMEM, true, 387},
      {"SAV in place (hard link), write", Setup::kHardLinked, "SAV", {}, FileCall::kWrite, 6, ENOSPC, false, 387},
      {"SAV in place (hard link), backup", Setup::kHardLinked, "SAV", {}, FileCall::kWrite, 1, ENOSPC, false, 387},
      {"SAV in place (locked dir), truncate",
       Setup::kLockedDirectory,
       "SAV",
       {},
       FileCall::kTruncate,
       1,
       EIO,
       false,
       387},
      {"SAV in place (locked dir), close", Setup::kLockedDirectory, "SAV", {}, FileCall::kClose, 3, EIO, false, 387},
      {"SA new file, write", Setup::kOtherNew, "SA other.txt", {}, FileCall::kWrite, 2, ENOSPC, false, 387},
      {"SA append, open", Setup::kOtherAppend, "SA other.txt", {""}, FileCall::kOpen, 1, EACCES, false, 537},
      {"SA append, write", Setup::kOtherAppend, "SA other.txt", {""}, FileCall::kWrite, 2, ENOSPC, false, 387},
      {"SA overwrite, rename", Setup::kOtherAppend, "SA other.txt", {"o"}, FileCall::kRename, 1, EIO, false, 387},
      {"Q yes, write", Setup::kWritten, "Q", {"y"}, FileCall::kWrite, 3, ENOSPC, false, 387},
      {"NF yes, close", Setup::kWritten, "NF", {"y"}, FileCall::kClose, 1, EIO, false, 387},
      {"RES, open", Setup::kWritten, "RES", {}, FileCall::kOpen, 1, EACCES, false, 360},
      {"RES, read", Setup::kWritten, "RES", {}, FileCall::kRead, 2, EIO, false, 360},
  };
  const std::string content = BigContent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorOnNotes editor(content);
    MemoryFileSystem& files = editor.files;
    std::string target = "notes.txt";
    if (c.setup == Setup::kAppended) editor.state.outputStatus = OutputStatus::kAppended;
    if (c.setup == Setup::kHardLinked) files.MakeHardLink("notes.txt", "also.txt");
    if (c.setup == Setup::kLockedDirectory) {
      files.MakeDirectory("locked", 0555);
      files.SetFile("locked/notes.txt", content);
      editor.state.outputName = "locked/notes.txt";
      target = "locked/notes.txt";
    }
    if (c.setup == Setup::kOtherAppend) files.SetFile("other.txt", "kept\r\n");
    if (c.setup == Setup::kOtherNew || c.setup == Setup::kOtherAppend) target = "other.txt";
    const std::vector<std::string> namesBefore = files.Names();
    const std::string before = files.Content(target);
    const std::string input = files.Content("notes.txt");
    editor.Run({"R 1-* /a/A/"});  // a change to save
    ASSERT_TRUE(editor.state.command.modified);
    files.FailAt(c.call, c.nth, c.error, c.badAlloc);

    std::string out;
    try {
      out = editor.Said({c.command}, c.answers);
    } catch (const ProgramExit& exit) {
      ADD_FAILURE() << "the program ended with " << exit.status << ": " << editor.console.output.substr(0, 300);
      continue;
    } catch (const InputEnded&) {
      ADD_FAILURE() << "asked for more input: " << editor.console.output.substr(0, 300);
      continue;
    } catch (const std::bad_alloc&) {
      ADD_FAILURE() << "out of memory escaped";
      continue;
    }

    const bool restore = c.command == "RES";
    const std::string expected = restore && c.badAlloc ? "" : Error(c.position, c.error, target);
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    EXPECT_NE(out.find(kInvalidCommand), std::string::npos) << out;
    EXPECT_NE(editor.state.command.code, code::kQ);
    EXPECT_FALSE(editor.state.newFileRequested);
    EXPECT_TRUE(editor.state.command.modified);
    EXPECT_TRUE(files.Content(target) == before) << "the old bytes of " << target << " changed";
    EXPECT_TRUE(files.Content("notes.txt") == input) << "the input file changed";
    EXPECT_EQ(files.Names(), namesBefore);
    EXPECT_EQ(files.OpenHandles(), 0);
    // The edits are still there, and a save that can succeed saves them.
    EXPECT_EQ(editor.state.lines.Line(1).text.At(1), 'A');
    EXPECT_EQ(editor.state.LineCount(), 2000);
    if (!restore) {
      editor.state.outputName = "notes.txt";
      editor.state.outputStatus = OutputStatus::kWritten;
      EXPECT_EQ(editor.Said({"SAV"}), " 2000 records written - notes.txt\n");
      EXPECT_FALSE(editor.state.command.modified);
    }
  }
}

// A failed save leaves no file behind that the save had made.
TEST(SaveFailures, SaveAsToANewFileLeavesNothing) {
  EditorOnNotes editor;
  editor.files.FailAt(FileCall::kWrite, 1, ENOSPC);
  editor.Run({"SA fresh.txt"});
  EXPECT_FALSE(editor.files.Exists("fresh.txt"));
  EXPECT_EQ(editor.state.outputName.Str(), "notes.txt");
  EXPECT_EQ(editor.files.Names(), std::vector<std::string>{"notes.txt"});
}

// When the old content cannot be put back, the user is told where it is.
TEST(SaveFailures, BackupKeptWhenItCannotBeRestored) {
  EditorOnNotes editor(BigContent());
  editor.files.MakeHardLink("notes.txt", "also.txt");
  editor.Run({"R 1 /a/A/"});
  editor.files.FailAt(FileCall::kWrite, 6, ENOSPC);  // the table over the file
  editor.files.FailAt(FileCall::kWrite, 8, EIO);     // putting the old content back
  const std::string out = editor.Said({"SAV"});
  EXPECT_NE(out.find(Error(387, ENOSPC, "notes.txt")), std::string::npos) << out;
  const std::size_t at = out.find(" the previous content of the file is kept in ");
  ASSERT_NE(at, std::string::npos) << out;
  const std::size_t from = at + std::strlen(" the previous content of the file is kept in ");
  const std::string backup = out.substr(from, out.find('\n', at) - from);
  EXPECT_TRUE(editor.files.Content(backup) == BigContent()) << "backup " << backup;
}

TEST(Saving, ReadOnlyTargetIsNotReplaced) {
  EditorOnNotes editor;
  editor.files.SetPermissionBits("notes.txt", 0444);
  editor.Run({"R 1 /one/ONE/"});
  const std::string out = editor.Said({"SAV"});
  EXPECT_EQ(out, Error(387, EACCES, "notes.txt") + std::string(kInvalidCommand) + "\n   Permission denied\n");
  EXPECT_EQ(editor.files.Content("notes.txt"), "one\r\ntwo\r\n");
}

// A replaced file keeps its permission bits, a link stays a link and the
// file it names gets the lines; other hard links see the new lines too.
TEST(Saving, KeepsPermissionsLinksAndHardLinks) {
  EditorOnNotes editor;
  editor.files.SetPermissionBits("notes.txt", 0640);
  editor.Run({"R 1 /one/ONE/"});
  EXPECT_EQ(editor.Said({"SAV"}), " 2 records written - notes.txt\n");
  EXPECT_EQ(editor.files.Content("notes.txt"), "ONE\r\ntwo\r\n");
  EXPECT_EQ(editor.files.Permissions("notes.txt"), 0640u);

  MemoryFileSystem files;
  files.SetFile("real.txt", "old\r\n", 0600);
  files.MakeSymlink("link.txt", "real.txt");
  files.SetFile("shared.txt", "old\r\n");
  files.MakeHardLink("shared.txt", "other-name.txt");
  LineTable lines;
  lines.Append().text = "new   ";
  EXPECT_EQ(WriteTableSafely(files, lines, "link.txt", WriteMode::kReplace, "\r\n").error, 0);
  EXPECT_EQ(WriteTableSafely(files, lines, "shared.txt", WriteMode::kReplace, "\r\n").error, 0);
  FileInfo info;
  ASSERT_EQ(files.LinkStat("link.txt", info), 0);
  EXPECT_EQ(info.kind, FileKind::kSymlink);
  EXPECT_EQ(files.Content("real.txt"), "new\r\n");
  EXPECT_EQ(files.Permissions("real.txt"), 0600u);
  EXPECT_EQ(files.Content("other-name.txt"), "new\r\n");
  EXPECT_EQ(files.Names(), (std::vector<std::string>{"link.txt", "other-name.txt", "real.txt", "shared.txt"}));
}

// A save names the first and the last line it wrote without trailing
// blanks, in every way of writing, so that the editor trims only those; the
// stored lines then match the saved ones.
TEST(Saving, NamesTheLinesWrittenWithoutTrailingBlanks) {
  const auto table = [](const std::vector<std::u32string>& texts) {
    LineTable lines;
    for (const std::u32string& text : texts) lines.Append().text = TextView(text);
    return lines;
  };
  const LineTable none = table({U"a", U"b", U""}), some = table({U"a", U"b  ", U"c", U"  ", U"d"}),
                  wide = table({U"\u0416", U"\u0416 ", U"x"});
  const struct Case {
    const char* what;
    const LineTable& lines;
    WriteMode mode;
    bool hardLinked;
    int first, last;
  } cases[] = {
      {"none", none, WriteMode::kReplace, false, 0, 0},
      {"replaced by rename", some, WriteMode::kReplace, false, 2, 4},
      {"written in place", some, WriteMode::kReplace, true, 2, 4},
      {"appended", some, WriteMode::kAppend, false, 2, 4},
      {"two bytes a character", wide, WriteMode::kReplace, false, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    files.SetFile("f.txt", "old\n");
    if (c.hardLinked) files.MakeHardLink("f.txt", "g.txt");
    const WriteOutcome outcome = WriteTableSafely(files, c.lines, "f.txt", c.mode, "\n");
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.trimmed.first, c.first);
    EXPECT_EQ(outcome.trimmed.last, c.last);
  }

  EditorOnNotes editor("one  \r\ntwo\r\nthree \r\n");
  EXPECT_EQ(editor.Said({"SAV"}), " 3 records written - notes.txt\n");
  EXPECT_EQ(editor.files.Content("notes.txt"), "one\r\ntwo\r\nthree\r\n");
  EXPECT_EQ(editor.state.lines.Line(1).text, "one");
  EXPECT_EQ(editor.state.lines.Line(3).text, "three");
}

// The same on the process's own files.
TEST(Saving, SystemFilesKeepPermissionsAndLinks) {
  const fs::path dir = fs::temp_directory_path() / ("tarnwick-save-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string real = (dir / "real.txt").string();
  std::ofstream(real, std::ios::binary) << "old\r\n";
  ::chmod(real.c_str(), 0640);
  fs::create_symlink("real.txt", dir / "link.txt");
  LineTable lines;
  lines.Append().text = "new";
  lines.Append().text = "lines  ";
  const WriteOutcome outcome =
      WriteTableSafely(SystemFiles(), lines, (dir / "link.txt").string(), WriteMode::kReplace, "\r\n");
  EXPECT_EQ(outcome.error, 0);
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  std::ifstream in(real, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "new\r\nlines\r\n");
  struct stat s {};
  ASSERT_EQ(::stat(real.c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 07777, 0640u);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 2);  // no temporary file left
  fs::remove_all(dir);
}

TEST(Saving, AskedWhenTheFileChangedOnDisk) {
  const char* question = " the file has changed since it was read - save anyway? y/n > ";
  EditorOnNotes editor;
  editor.Run({"R 1 /one/ONE/"});
  editor.files.Touch("notes.txt", "theirs\r\n");
  std::string out = editor.Said({"SAV"}, {"n"});
  EXPECT_EQ(out, std::string(question) + "n\n" + kFileNotSaved + "\n" + kInvalidCommand +
                     "\n   the file has changed since it was read\n");
  EXPECT_EQ(editor.files.Content("notes.txt"), "theirs\r\n");
  EXPECT_TRUE(editor.state.command.modified);
  out = editor.Said({"SAV"}, {"y"});
  EXPECT_EQ(out, std::string(question) + "y\n 2 records written - notes.txt\n");
  // Saved by this session: the next save asks nothing.
  editor.Run({"R 2 /two/TWO/"});
  EXPECT_EQ(editor.Said({"SAV"}), " 2 records written - notes.txt\n");
}

TEST(Saving, NamesTooLongAreRefusedNotCut) {
  EditorOnNotes editor;
  const std::string name(200, 'n');
  EXPECT_EQ(editor.Said({"SA " + name}),
            std::string(kFileNotSaved) + "\n" + kInvalidCommand + "\n   File name too long\n");
  EXPECT_EQ(editor.state.outputName.Str(), "notes.txt");
  EXPECT_EQ(editor.files.Names(), std::vector<std::string>{"notes.txt"});

  MemoryConsole console;
  MemoryFileSystem files;
  EXPECT_EQ(RunProgram(console, files, {name + ".txt"}, "tarnwick"), 1);
  EXPECT_NE(console.output.find("\n bad file name\n"), std::string::npos) << console.output;
  EXPECT_TRUE(files.Names().empty());
}

// A start that ends in " bad file name" ends with status 1, on a terminal
// as in a script: a name too long, a new file that cannot be made, a new
// file's name cancelled at the append / overwrite / cancel question.
TEST(Saving, ABadFileNameAtTheStartEndsWithStatusOne) {
  struct Case {
    std::string name;
    std::vector<std::string> typed;
  } cases[] = {
      {std::string(200, 'n') + ".txt", {}},
      {"locked/new.txt", {"y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 20));
    MemoryConsole console;
    MemoryFileSystem files;
    files.MakeDirectory("locked", 0555);
    console.lines.assign(c.typed.begin(), c.typed.end());
    EXPECT_EQ(RunProgram(console, files, {c.name}, "tarnwick"), 1);
    EXPECT_TRUE(console.output.ends_with("\n bad file name\n\n")) << console.output;
  }
}

// The append / overwrite / cancel answer given at start-up for a file that
// could not be read decides the first save.
TEST(Saving, StartUpAnswerDecidesTheFirstSave) {
  MemoryConsole console;
  MemoryFileSystem files;
  files.SetFile("log.txt", "kept\r\n", 0200);  // may be written, not read
  console.lines = {"y", "", "SAV", "Q"};
  EXPECT_EQ(RunProgram(console, files, {"log.txt"}, "tarnwick"), 0);
  EXPECT_NE(console.output.find(" 10 records appended - log.txt\n"), std::string::npos) << console.output;
  // The lines of a new file end in LF; what was there is kept as it was.
  std::string expected = "kept\r\n";
  for (int i = 0; i < 10; ++i) expected += "\n";
  EXPECT_EQ(files.Content("log.txt"), expected);
}

TEST(Restore, ReadsTheFileBeforeGivingUpTheLines) {
  EditorOnNotes editor;
  editor.Run({"R 1 /one/ONE/"});
  editor.Run({"SA saved.txt"});
  editor.Run({"R 2 /two/TWO/"});
  ASSERT_EQ(editor.files.Remove("saved.txt"), 0);
  const std::string out = editor.Said({"RES"});
  EXPECT_EQ(out, Error(360, ENOENT, "saved.txt") + kInvalidCommand + "\n   No such file or directory\n");
  EXPECT_EQ(editor.state.lines.Line(1).text.Str(), "ONE");
  EXPECT_EQ(editor.state.lines.Line(2).text.Str(), "TWO");
  EXPECT_TRUE(editor.state.command.modified);
  // Running out of memory on the way keeps the lines too.
  editor.files.SetFile("saved.txt", "x\r\n");
  editor.files.FailAt(FileCall::kRead, 1, ENOMEM, true);
  EXPECT_EQ(editor.Said({"RES"}), " not enough memory - command not completed\n");
  EXPECT_EQ(editor.state.lines.Line(2).text.Str(), "TWO");
  EXPECT_EQ(editor.Said({"RES"}), " 1 records read - saved.txt\n");
}

TEST(Loading, SaysWhatItCouldNotKeep) {
  MemoryConsole console;
  MemoryFileSystem files;
  files.SetFile("in.txt", "short\r\n" + std::string(200, 'x') + "\r\n" + std::string(170, 'y') + "\r\nend\x1atail\r\n");
  console.lines = {"Q"};
  EXPECT_EQ(RunProgram(console, files, {"in.txt"}, "tarnwick"), 0);
  EXPECT_NE(console.output.find(" 4 records read - in.txt\n"
                                " 2 lines were longer than 160 characters and were cut (first: line 2)\n"
                                " the file continues after an end mark (code 26) at line 4: 6 bytes were not read\n"),
            std::string::npos)
      << console.output;
}

// A console that does something to the files when a given line is about to
// be read, as another program might while the editor waits.
class HookConsole : public MemoryConsole {
 public:
  std::map<std::string, std::function<void()>> actions;
  std::string ReadLine(int maxChars) override {
    if (!lines.empty()) {
      const auto it = actions.find(lines.front());
      if (it != actions.end()) {
        it->second();
        actions.erase(it);
      }
    }
    return MemoryConsole::ReadLine(maxChars);
  }
};

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// On the process's own files: a file changed between load and SAV, and RES
// after the saved file was deleted.
TEST(Saving, SystemFilesChangedAndDeletedUnderTheEditor) {
  const fs::path dir = fs::temp_directory_path() / ("tarnwick-changed-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string file = (dir / "f.txt").string();
  const std::string saved = (dir / "g.txt").string();
  std::ofstream(file, std::ios::binary) << "one\r\n";
  HookConsole console;
  console.lines = {"R 1 /one/two/", "SAV", "n", "SA " + saved, "R 1 /two/three/", "RES", "I", "Q", "n"};
  console.actions["SAV"] = [&] { std::ofstream(file, std::ios::binary) << "theirs, longer\r\n"; };
  console.actions["RES"] = [&] { fs::remove(saved); };
  EXPECT_EQ(RunProgram(console, SystemFiles(), {file}, "tarnwick"), 0);
  const std::string& out = console.output;
  EXPECT_NE(out.find(">SAV\n the file has changed since it was read - save anyway? y/n > n\n file not saved\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(ReadFile(file), "theirs, longer\r\n");
  EXPECT_NE(out.find(">RES\n" + Error(360, ENOENT, saved) + " invalid command\n   No such file or directory\n>I\n"),
            std::string::npos)
      << out;
  // The edit survived the failed RES: Q still offers to save it.
  EXPECT_NE(out.find(">Q\n save current file? y/n > n\n"), std::string::npos) << out;
  fs::remove_all(dir);
}

// The pause after the save offered by Q goes through the console: the
// in-memory one records it, so no test sleeps.
TEST(Quit, PausesThroughTheConsoleAfterItsSave) {
  for (const bool save : {true, false}) {
    MemoryConsole console;
    MemoryFileSystem files;
    files.SetFile("notes.txt", "one\ntwo\n");
    console.lines = {"R 1 /one/ONE/", "Q", save ? "y" : "n"};
    EXPECT_EQ(RunProgram(console, files, {"notes.txt"}, "tarnwick"), 0);
    EXPECT_EQ(files.Content("notes.txt"), save ? "ONE\ntwo\n" : "one\ntwo\n");
    EXPECT_EQ(console.pauses, save ? std::vector<int>{10} : std::vector<int>{});
  }
}

// SA to a new name with each step failing in turn: either the lines are
// saved there whole, or nothing at all stands at the name afterwards (no
// empty file, no temporary) and the session goes on with the change unsaved.
TEST(SaveAsNewName, EachStepFailingLeavesNothingAtTheName) {
  const FileCall calls[] = {FileCall::kOpen,          FileCall::kWrite,        FileCall::kSync,
                            FileCall::kClose,         FileCall::kStat,         FileCall::kLinkStat,
                            FileCall::kRename,        FileCall::kRemove,       FileCall::kSyncDirectory,
                            FileCall::kCheckWritable, FileCall::kListDirectory};
  int failedSaves = 0;
  for (const FileCall call : calls) {
    for (int nth = 1; nth <= 3; ++nth) {
      SCOPED_TRACE("call " + std::to_string(static_cast<int>(call)) + ", nth " + std::to_string(nth));
      EditorOnNotes editor(BigContent());
      editor.Run({"R 1 /a/A/"});
      editor.files.FailAt(call, nth, EIO);
      const std::string out = editor.Said({"SA fresh.txt"});
      std::vector<std::string> names = editor.files.Names();
      EXPECT_EQ(editor.files.OpenHandles(), 0);
      EXPECT_TRUE(editor.files.Content("notes.txt") == BigContent());
      if (editor.files.Exists("fresh.txt")) {
        // Saved: all of it, and nothing else left beside it.
        EXPECT_EQ(names, (std::vector<std::string>{"fresh.txt", "notes.txt"}));
        EXPECT_EQ(editor.files.Content("fresh.txt").substr(0, 4), "Aaaa");
        EXPECT_EQ(editor.files.Content("fresh.txt").size(), BigContent().size());
        EXPECT_FALSE(editor.state.command.modified);
        EXPECT_EQ(editor.state.outputName.Str(), "fresh.txt");
      } else {
        ++failedSaves;
        EXPECT_EQ(names, std::vector<std::string>{"notes.txt"}) << out;
        EXPECT_TRUE(editor.state.command.modified);
        EXPECT_EQ(editor.state.outputName.Str(), "notes.txt");
        EXPECT_NE(out.find(kInvalidCommand), std::string::npos) << out;
      }
    }
  }
  EXPECT_GE(failedSaves, 8);  // the others fail where nothing depends on them
}

// A save over a file with other hard links writes it in place after a
// backup of its old content; a backup that cannot be removed afterwards is
// named, on a save that went through and on one that was put back.
TEST(SaveFailures, ABackupThatCannotBeRemovedIsNamed) {
  for (const bool saveFails : {false, true}) {
    SCOPED_TRACE(saveFails);
    EditorOnNotes editor(BigContent());
    editor.files.MakeHardLink("notes.txt", "also.txt");
    editor.Run({"R 1 /a/A/"});
    if (saveFails) editor.files.FailAt(FileCall::kWrite, 6, ENOSPC);  // the table over the file
    editor.files.FailAt(FileCall::kRemove, 1, EBUSY);
    const std::string out = editor.Said({"SAV"});
    const std::string said = " the backup of the previous content could not be removed: ";
    const std::size_t at = out.find(said);
    ASSERT_NE(at, std::string::npos) << out;
    const std::size_t from = at + said.size();
    const std::string rest = out.substr(from, out.find('\n', at) - from);
    EXPECT_EQ(rest.substr(rest.size() - std::strlen(" (Device or resource busy)")), " (Device or resource busy)");
    const std::string backup = rest.substr(0, rest.size() - std::strlen(" (Device or resource busy)"));
    EXPECT_TRUE(editor.files.Content(backup) == BigContent()) << backup;
    EXPECT_EQ(backup.find(".notes.txt.tarnwick-backup-4242-"), 0u) << backup;
    if (saveFails) {
      EXPECT_TRUE(editor.files.Content("notes.txt") == BigContent());
      EXPECT_TRUE(editor.state.command.modified);
    } else {
      EXPECT_EQ(out.substr(0, out.find('\n') + 1), " 2000 records written - notes.txt\n");
      EXPECT_EQ(editor.files.Content("also.txt").substr(0, 4), "Aaaa");
      EXPECT_FALSE(editor.state.command.modified);
    }
  }
}

// The file is replaced but the directory cannot be synced: saved, and said so.
TEST(Saving, ADirectoryThatCannotBeSyncedAfterTheRenameIsSaidAndTheSaveStands) {
  EditorOnNotes editor;
  editor.Run({"R 1 /one/ONE/"});
  editor.files.FailAt(FileCall::kSyncDirectory, 1, EIO);
  EXPECT_EQ(editor.Said({"SAV"}),
            " 2 records written - notes.txt\n"
            " saved, but the directory could not be synced: Input/output error\n");
  EXPECT_EQ(editor.files.Content("notes.txt"), "ONE\r\ntwo\r\n");
  EXPECT_FALSE(editor.state.command.modified);
  EXPECT_EQ(editor.state.savedName.Str(), "notes.txt");
}

// Temporaries of saves killed earlier are removed at the next save into
// their directory: only names of this program's pattern, only regular
// files, only when the process named in the name runs no longer.
TEST(Saving, TemporariesOfProcessesThatAreGoneAreRemovedAtTheNextSave) {
  EditorOnNotes editor;
  MemoryFileSystem& files = editor.files;
  files.otherProcesses = {888};
  const std::vector<std::string> kept = {
      ".notes.txt.tarnwick-888-1",         // its process still runs
      ".notes.txt.tarnwick-4242-2",        // this process's own
      ".notes.txt.tarnwick-backup-777-3",  // a backup, never removed unasked
      ".notes.txt.tarnwick-123456",        // no process in the name
      "notes.txt.tarnwick-777-4",          // not a hidden name
      ".notes.txt.tarnwick-777-5x",
      "sub/.other.tarnwick-777-6",  // another directory
  };
  for (const std::string& name : kept) files.SetFile(name, "kept");
  files.MakeSymlink(".link.tarnwick-777-7", "notes.txt");
  files.SetFile(".notes.txt.tarnwick-777-8", std::string(100, 'x'));
  files.SetFile(".other.txt.tarnwick-999-9", "x");
  editor.Run({"R 1 /one/ONE/"});
  EXPECT_EQ(editor.Said({"SAV"}), " 2 records written - notes.txt\n");
  for (const std::string& name : kept) EXPECT_TRUE(files.Exists(name)) << name;
  EXPECT_TRUE(files.Exists(".link.tarnwick-777-7"));
  EXPECT_FALSE(files.Exists(".notes.txt.tarnwick-777-8"));
  EXPECT_FALSE(files.Exists(".other.txt.tarnwick-999-9"));
}

TEST(Saving, TemporaryNamesNameTheirProcess) {
  EXPECT_EQ(TemporaryName("notes.txt", 321, 77), ".notes.txt.tarnwick-321-77");
  const struct {
    const char* name;
    int pid;
  } cases[] = {
      {".notes.txt.tarnwick-321-77", 321},
      {"..tarnwick-5-1", 0},
      {".a.tarnwick-5-1", 5},
      {".a.tarnwick-5-", 0},
      {".a.tarnwick--1", 0},
      {".a.tarnwick-5-1-2", 0},
      {".a.tarnwick-backup-5-1", 0},
      {".a.tarnwick-1234567890-1", 0},
      {"a.tarnwick-5-1", 0},
      {".a.tarnwick-x.tarnwick-9-1", 9},
      {".a.tarnwick-5", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TemporaryProcess(c.name), c.pid) << c.name;
}

// On the process's own files: a temporary of a process that has ended goes.
TEST(Saving, SystemFilesRemoveATemporaryOfAnEndedProcess) {
  const fs::path dir = fs::temp_directory_path() / ("tarnwick-leftover-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);
  const fs::path gone = dir / TemporaryName("f.txt", static_cast<int>(child), 1);
  const fs::path running = dir / TemporaryName("f.txt", 1, 2);  // init runs
  std::ofstream(gone) << "left by a killed save";
  std::ofstream(running) << "being written";
  LineTable lines;
  lines.Append().text = "new";
  EXPECT_EQ(WriteTableSafely(SystemFiles(), lines, (dir / "f.txt").string(), WriteMode::kReplace, "\n").error, 0);
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(fs::exists(running));
  EXPECT_EQ(ReadFile((dir / "f.txt").string()), "new\n");
  fs::remove_all(dir);
}

// A console that replaces the file, as another program would, when the
// given line is about to be read.
class ReplacingConsole : public MemoryConsole {
 public:
  ReplacingConsole(MemoryFileSystem& files, std::string at) : files_(files), at_(std::move(at)) {}
  std::string ReadLine(int maxChars) override {
    if (!lines.empty() && lines.front() == at_) {
      files_.SetFile("notes.txt", "theirs\r\n");
      at_.clear();
    }
    return MemoryConsole::ReadLine(maxChars);
  }

 private:
  MemoryFileSystem& files_;
  std::string at_;
};

// The file's stamp is taken when it is opened for loading: a file replaced
// while the load waits at its pause is noticed by the next save, at the
// start and at RES.
TEST(Saving, AFileReplacedDuringTheLoadPauseIsNoticed) {
  const char* question = " the file has changed since it was read - save anyway? y/n > ";
  for (const bool atRestore : {false, true}) {
    SCOPED_TRACE(atRestore);
    MemoryFileSystem files;
    files.SetFile("notes.txt", "one\r\ntwo\r\nthree\r\n");
    ReplacingConsole console(files, atRestore ? "pause at RES" : "pause at start");
    console.lines = {"pause at start", "R 1 /one/ONE/", "SAV", "n"};
    if (atRestore) console.lines = {"pause at start", "RES", "pause at RES", "R 1 /one/ONE/", "SAV", "n"};
    console.lines.insert(console.lines.end(), {"Q", "n"});
    EXPECT_EQ(RunProgram(console, files, {"notes.txt"}, "tarnwick", {}, 3), 0);
    EXPECT_NE(console.output.find(std::string(">SAV\n") + question + "n\n" + kFileNotSaved), std::string::npos)
        << console.output;
    EXPECT_EQ(files.Content("notes.txt"), "theirs\r\n");
  }
}

}  // namespace
}  // namespace tarnwick
