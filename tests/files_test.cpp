// Reading input files: the line ends, the end mark, the cut at the line's
// capacity, also where a line end falls on the edge of a block read; the
// line scan against its plain form, and whole random files against a plain
// reading; what cannot be read to an end; the in-memory files and their
// injected faults.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "editor/startup.h"
#include "platform/files.h"
#include "platform/files_reference.h"
#include "platform/memory_console.h"
#include "platform/memory_files.h"
#include "tests/test_support.h"

namespace tarnwick {
namespace {

struct Read {
  std::vector<std::string> lines;
  bool onlyCrLf;
  int cutLines, firstCutLine, endMarkLine;
  long long bytesAfterMark;
};

Read ReadAll(const std::string& content, Charset charset = Charset::kBytes) {
  MemoryFileSystem files;
  files.SetFile("in.txt", content);
  InputFile input(files);
  EXPECT_EQ(input.Open("in.txt"), 0);
  Read result;
  do {
    LineText line;
    EXPECT_EQ(input.ReadLine(line, charset), 0);
    result.lines.push_back(line.Str());
  } while (!input.AtEnd());
  result.onlyCrLf = input.OnlyCrLfLineEnds();
  result.cutLines = input.CutLines();
  result.firstCutLine = input.FirstCutLine();
  result.endMarkLine = input.EndMarkLine();
  result.bytesAfterMark = input.BytesAfterEndMark();
  return result;
}

TEST(InputFile, LinesAndLineEnds) {
  const std::size_t edge = InputFile::kBlockSize;   // the first byte of the second block read
  const std::string block(edge - 1, 'a');           // a CR as the last byte of the first block, its LF in the next
  const std::string cyrillic = "\xD0\x96\xD0\x96";  // two characters of two bytes
  struct Case {
    std::string content;
    std::vector<std::string> lines;
    bool onlyCrLf;
    Charset charset = Charset::kBytes;
  } cases[] = {
      {"", {""}, false},
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}, false},
      {"one\ntwo\n", {"one", "two"}, false},
      {"x\r\ny\x1az\r\n", {"x", "y"}, true},
      {"\x1a", {""}, false},
      {"a\n\n", {"a", ""}, false},
      {"a\r\nb", {"a", "b"}, true},
      {"a\r\nb\n", {"a", "b"}, false},
      {"a\r\r\n", {"a", ""}, false},
      {block + "\r\nnext\r\n", {std::string(160, 'a'), "next"}, true},
      {std::string(edge, 'b') + "\nz", {std::string(160, 'b'), "z"}, false},
      // A short line whose CR is the last byte of a block, its LF the first of the next.
      {std::string(edge - 10, 'x') + "\nabcdefgh\r\ntail", {std::string(160, 'x'), "abcdefgh", "tail"}, false},
      {std::string(edge - 10, 'x') + "\r\nabcdefg\r\rtail", {std::string(160, 'x'), "abcdefg", "", "tail"}, false},
      // A short line that goes on in the next block.
      {std::string(edge - 6, 'x') + "\r\nabcdefghij\r\n", {std::string(160, 'x'), "abcdefghij"}, true},
      // A character whose bytes lie in two blocks.
      {std::string(edge - 5, 'x') + "\r\n" + cyrillic + "\r\n",
       {std::string(160, 'x'), cyrillic},
       true,
       Charset::kUtf8},
      {"a" + cyrillic + "\r\n" + cyrillic + "b", {"a" + cyrillic, cyrillic + "b"}, true, Charset::kUtf8},
  };
  for (const Case& c : cases) {
    const Read read = ReadAll(c.content, c.charset);
    EXPECT_EQ(read.lines, c.lines) << "content of " << c.content.size() << " bytes";
    EXPECT_EQ(read.onlyCrLf, c.onlyCrLf) << "content of " << c.content.size() << " bytes";
  }
}

// What the reading drops is counted: lines cut at their capacity (the
// first of them named) and the bytes behind an end mark.
TEST(InputFile, WhatCouldNotBeKept) {
  const std::string longLine(200, 'x');
  struct Case {
    std::string content;
    int cutLines, firstCutLine, endMarkLine;
    long long bytesAfterMark;
  } cases[] = {
      {"a\r\nb\r\n", 0, 0, 0, 0},
      {"a\r\n" + longLine + "\r\nb\r\n" + longLine, 2, 2, 0, 0},
      {std::string(160, 'y') + "\r\n", 0, 0, 0, 0},
      {"x\r\ny\x1az\r\nmore\r\n", 0, 0, 2, 9},
      {"x\r\n\x1a", 0, 0, 2, 0},  // a mark at the very end drops nothing
      {"x\r\n\x1a\x1a", 0, 0, 2, 1},
  };
  for (const Case& c : cases) {
    const Read read = ReadAll(c.content);
    EXPECT_EQ(read.cutLines, c.cutLines) << c.content;
    EXPECT_EQ(read.firstCutLine, c.firstCutLine) << c.content;
    EXPECT_EQ(read.endMarkLine, c.endMarkLine) << c.content;
    EXPECT_EQ(read.bytesAfterMark, c.bytesAfterMark) << c.content;
  }
}

// The line scan against its plain form. Each input is copied into a buffer
// of its exact size, so that the sanitizer build catches a read past the
// limit. Every start and limit around the 8- and 16-byte steps of the fast
// forms, with one stop (CR, LF or code 26) or none; then random bytes in
// which stops are absent, rare or dense, among other control characters and
// bytes with the high bit set (which a word-at-a-time scan must pass over),
// in runs from none to thousands of bytes.
TEST(LineScan, SkipOrdinaryAgainstItsReference) {
  const auto compare = [](const std::string& bytes, std::size_t start, std::size_t limit) {
    const std::vector<char> exact(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(limit));
    const char* p = exact.data() + start;
    const char* end = exact.data() + exact.size();
    ASSERT_EQ(SkipOrdinary(p, end) - p, reference::SkipOrdinary(p, end) - p)
        << "start " << start << " of " << limit << " bytes";
  };
  for (const char stop : {'\r', '\n', '\x1a'}) {
    for (std::size_t size = 0; size <= 40; ++size) {
      for (std::size_t at = 0; at <= size; ++at) {  // at == size: no stop
        std::string bytes(size, 'a');
        if (at < size) bytes[at] = stop;
        for (std::size_t start = 0; start <= size && start <= 17; ++start) compare(bytes, start, size);
      }
    }
  }

  std::mt19937 random(61);
  const auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const std::string stops = "\r\n\x1a";
  // Bytes next to the stops: other control characters, the blank, and the
  // stops and their neighbours with the high bit set.
  const std::string near = std::string("\t\f\x0b\x0e\x19\x1b\x1f\x00 \x8a\x8d\x9a\x80\xa0\xff", 16);
  const std::string plain = "abcxyz019~";
  const int perThousand[] = {0, 1, 20, 300};
  for (int round = 0; round < 3000; ++round) {
    const int size = round % 10 == 0 ? number(0, 6000) : number(0, 100);
    const int stopRate = perThousand[number(0, 3)];
    const int nearRate = perThousand[number(0, 3)];
    std::string bytes(static_cast<std::size_t>(size), ' ');
    for (char& c : bytes) {
      const int roll = number(0, 999);
      if (roll < stopRate) {
        c = stops[static_cast<std::size_t>(number(0, 2))];
      } else if (roll < stopRate + nearRate) {
        c = near[static_cast<std::size_t>(number(0, static_cast<int>(near.size()) - 1))];
      } else {
        c = plain[static_cast<std::size_t>(number(0, static_cast<int>(plain.size()) - 1))];
      }
    }
    for (int k = 0; k < 4; ++k) {
      const int limit = number(0, size);
      compare(bytes, static_cast<std::size_t>(number(0, std::min(limit, 33))), static_cast<std::size_t>(limit));
    }
    compare(bytes, 0, bytes.size());
  }
}

// A plain reading of a file, byte by byte: lines end at CR LF, a bare CR or
// a bare LF, a byte of code 26 ends the input, a line keeps its first 160
// bytes. Gives what ReadAll gives: the lines and whether every line end was
// CR LF.
std::pair<std::vector<std::string>, bool> ReadPlainly(const std::string& content) {
  std::vector<std::string> lines;
  bool sawEnd = false, onlyCrLf = true;
  std::size_t i = 0;
  do {
    std::string line;
    while (i < content.size() && content[i] != '\r' && content[i] != '\n' && content[i] != '\x1a') {
      if (line.size() < 160) line += content[i];
      ++i;
    }
    if (i < content.size() && content[i] != '\x1a') {
      sawEnd = true;
      const bool crLf = content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n';
      onlyCrLf = onlyCrLf && crLf;
      i += crLf ? 2 : 1;
    }
    lines.push_back(line);
  } while (i < content.size() && content[i] != '\x1a');
  return {lines, sawEnd && onlyCrLf};
}

// Whole files against the plain reading: random lines of random length and
// line end, read as they are and shifted by 1 to 15 bytes, so that the line
// ends around the edge of the first block read (mostly CR LF, in short
// lines) fall on every place beside it; once more with an end mark near the
// end of the file.
TEST(InputFile, RandomFilesReadAsByteByByte) {
  std::mt19937 random(67);
  const auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const char* const ends[] = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
  std::string lines;
  while (lines.size() < InputFile::kBlockSize + 3000) {
    const int length = number(0, 9) == 0 ? number(150, 400) : number(0, 12);
    for (int k = 0; k < length; ++k) lines += static_cast<char>(number(0, 30) == 0 ? '\t' : 'a' + number(0, 25));
    lines += ends[number(0, 4)];
  }
  std::string marked = lines;
  marked.insert(marked.size() - 1000, "\x1a");
  for (const std::string* base : {&lines, &marked}) {
    for (int shift = 0; shift < 16; ++shift) {
      const std::string content = std::string(static_cast<std::size_t>(shift), 'x') + *base;
      const Read read = ReadAll(content);
      const auto [expected, onlyCrLf] = ReadPlainly(content);
      EXPECT_EQ(read.lines, expected) << "shift " << shift;
      EXPECT_EQ(read.onlyCrLf, onlyCrLf) << "shift " << shift;
    }
  }
}

// Only what can be read to an end without waiting opens; /dev/null does.
TEST(InputFile, RefusesWhatCannotBeReadToAnEnd) {
  MemoryFileSystem files;
  files.MakeDirectory("dir");
  files.MakeDevice("fifo", FileKind::kFifo);
  files.MakeDevice("socket", FileKind::kSocket);
  files.MakeDevice("/dev/null", FileKind::kCharDevice, 0x103);
  files.MakeDevice("/dev/zero", FileKind::kCharDevice, 0x105);
  files.SetFile("secret", "x", 0200);
  for (const char* name : {"dir", "fifo", "socket", "/dev/zero", "secret", "missing"}) {
    InputFile input(files);
    EXPECT_NE(input.Open(name), 0) << name;
    EXPECT_FALSE(input.IsOpen()) << name;
  }
  InputFile null(files);
  EXPECT_EQ(null.Open("/dev/null"), 0);
  EXPECT_EQ(files.OpenHandles(), 1);
}

// The same on the process's own files: a FIFO without a writer neither
// blocks nor opens, /dev/zero does not open, a directory does not open.
TEST(InputFile, SystemFilesRefuseFifoAndEndlessDevices) {
  const auto dir = std::filesystem::temp_directory_path() / ("tarnwick-fifo-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string fifo = (dir / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& name : {fifo, std::string("/dev/zero"), dir.string()}) {
    InputFile input(SystemFiles());
    EXPECT_NE(input.Open(name), 0) << name;
  }
  InputFile null(SystemFiles());
  EXPECT_EQ(null.Open("/dev/null"), 0);
  std::filesystem::remove_all(dir);
}

// Injected faults: the nth call of a kind fails with the given error, once;
// a failing write leaves half its bytes behind, as a full disk may.
TEST(MemoryFiles, FaultsAtTheNthCall) {
  MemoryFileSystem files;
  files.FailAt(FileCall::kWrite, 3, ENOSPC);
  files.FailAt(FileCall::kClose, 1, EIO);
  FileSystem::Handle h = -1;
  ASSERT_EQ(files.Open("out", OpenMode::kCreateNew, 0644, h), 0);
  EXPECT_EQ(files.Write(h, "ab", 2), 0);
  EXPECT_EQ(files.Write(h, "cd", 2), 0);
  EXPECT_EQ(files.Write(h, "efgh", 4), ENOSPC);
  EXPECT_EQ(files.Write(h, "ij", 2), 0);
  EXPECT_EQ(files.Close(h), EIO);
  EXPECT_EQ(files.OpenHandles(), 0);
  EXPECT_EQ(files.Content("out"), "abcdefij");

  files.FailAt(FileCall::kOpen, 1, EACCES);
  EXPECT_EQ(files.Open("out", OpenMode::kRead, 0, h), EACCES);
  files.FailAt(FileCall::kRead, 1, ENOMEM, true);
  ASSERT_EQ(files.Open("out", OpenMode::kRead, 0, h), 0);
  char buffer[4];
  std::size_t got = 0;
  EXPECT_THROW(files.Read(h, buffer, sizeof buffer, got), std::bad_alloc);
  EXPECT_EQ(files.Read(h, buffer, sizeof buffer, got), 0);
  EXPECT_EQ(got, 4u);
}

// Permissions as an ordinary user meets them, hard links sharing one file,
// symbolic links followed.
TEST(MemoryFiles, PermissionsAndLinks) {
  MemoryFileSystem files;
  files.SetFile("ro", "old", 0444);
  files.MakeDirectory("locked", 0555);
  files.SetFile("locked/f", "in", 0644);
  FileSystem::Handle h = -1;
  EXPECT_EQ(files.Open("ro", OpenMode::kUpdate, 0, h), EACCES);
  EXPECT_EQ(files.Open("locked/new", OpenMode::kCreateNew, 0644, h), EACCES);
  EXPECT_EQ(files.Rename("locked/f", "locked/g"), EACCES);
  EXPECT_EQ(files.CheckWritable("locked/f"), 0);
  EXPECT_EQ(files.CheckWritable("ro"), EACCES);

  files.SetFile("a", "shared");
  files.MakeHardLink("a", "b");
  FileInfo info;
  ASSERT_EQ(files.Stat("b", info), 0);
  EXPECT_EQ(info.links, 2u);
  files.MakeSymlink("link", "a");
  ASSERT_EQ(files.LinkStat("link", info), 0);
  EXPECT_EQ(info.kind, FileKind::kSymlink);
  ASSERT_EQ(files.Stat("link", info), 0);
  EXPECT_EQ(info.kind, FileKind::kRegular);
  EXPECT_EQ(files.Content("link"), "shared");
}

// A name with a NUL byte names no file, on the process's files as in memory:
// every call fails with EINVAL rather than reaching the file named by the
// bytes before the NUL, which stays as it was.
TEST(FileSystems, ANameWithANulByteNamesNoFile) {
  const auto dir = std::filesystem::temp_directory_path() / ("tarnwick-nul-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  MemoryFileSystem memory;
  for (const bool system : {true, false}) {
    SCOPED_TRACE(system ? "system" : "memory");
    FileSystem& files = system ? SystemFiles() : static_cast<FileSystem&>(memory);
    const std::string name = system ? (dir / "in.txt").string() : std::string("in.txt");
    FileSystem::Handle h = -1;
    ASSERT_EQ(files.Open(name, OpenMode::kCreateNew, 0644, h), 0);
    ASSERT_EQ(files.Write(h, "one\n", 4), 0);
    ASSERT_EQ(files.Close(h), 0);
    const std::string bad = name + std::string(1, '\0') + "old";
    FileInfo info;
    std::string target;
    for (const OpenMode mode :
         {OpenMode::kRead, OpenMode::kCreateNew, OpenMode::kTruncate, OpenMode::kAppend, OpenMode::kUpdate}) {
      EXPECT_EQ(files.Open(bad, mode, 0644, h), EINVAL);
    }
    EXPECT_EQ(files.Stat(bad, info), EINVAL);
    EXPECT_EQ(files.LinkStat(bad, info), EINVAL);
    EXPECT_EQ(files.ReadLink(bad, target), EINVAL);
    EXPECT_EQ(files.CheckWritable(bad), EINVAL);
    EXPECT_EQ(files.Rename(name, bad), EINVAL);
    EXPECT_EQ(files.Rename(bad, name), EINVAL);
    EXPECT_EQ(files.Remove(bad), EINVAL);
    EXPECT_EQ(files.SyncDirectory(DirectoryOf(name) + std::string(1, '\0')), EINVAL);
    ASSERT_EQ(files.Stat(name, info), 0);
    EXPECT_EQ(info.size, 4);
  }
  std::filesystem::remove_all(dir);
}

// The base directory is the program's directory up to its last backslash,
// in lower case; a path written with '/' gives none, so names resolve against
// the current directory.
TEST(FileNames, BaseDirectoryFromTheProgramPath) {
  struct Case {
    std::vector<std::string> parameters;
    const char* programPath;
    const char* baseDirectory;
  } cases[] = {
      {{"in.txt"}, "/usr/local/bin/tarnwick", ""},
      {{"in.txt"}, "Tools\\Bin\\tarnwick", "tools\\bin\\"},
      {{}, "Tools\\Bin\\tarnwick", ""},  // only with the one parameter
  };
  for (const Case& c : cases) {
    test::Editor editor;
    editor.state.parameters = c.parameters;
    editor.state.programPath = c.programPath;
    ReadProgramParameter(editor.state);
    EXPECT_EQ(editor.state.baseDirectory.Str(), c.baseDirectory) << c.programPath;
  }
}

}  // namespace
}  // namespace tarnwick
