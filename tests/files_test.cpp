// Reading input files: the line ends, the end mark, the cut at the line's
// capacity, also where a line end falls on the edge of a block read.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/startup.h"
#include "platform/files.h"
#include "platform/memory_console.h"

namespace tarnwick {
namespace {

struct Read {
  std::vector<std::string> lines;
  bool onlyCrLf;
};

Read ReadAll(const std::string& content) {
  const auto path = std::filesystem::temp_directory_path() / ("tarnwick-files-" + std::to_string(::getpid()));
  std::ofstream(path, std::ios::binary) << content;
  InputFile input;
  EXPECT_EQ(input.Open(path.string()), 0);
  Read result;
  do {
    LineText line;
    EXPECT_EQ(input.ReadLine(line), 0);
    result.lines.push_back(line.Str());
  } while (!input.AtEnd());
  result.onlyCrLf = input.OnlyCrLfLineEnds();
  std::filesystem::remove(path);
  return result;
}

TEST(InputFile, LinesAndLineEnds) {
  const std::string block(65535, 'a');  // a CR as the last byte of the first block, its LF in the next
  struct Case {
    std::string content;
    std::vector<std::string> lines;
    bool onlyCrLf;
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
      {std::string(65536, 'b') + "\nz", {std::string(160, 'b'), "z"}, false},
  };
  for (const Case& c : cases) {
    const Read read = ReadAll(c.content);
    EXPECT_EQ(read.lines, c.lines) << "content of " << c.content.size() << " bytes";
    EXPECT_EQ(read.onlyCrLf, c.onlyCrLf) << "content of " << c.content.size() << " bytes";
  }
}

TEST(InputFile, DirectoryDoesNotOpen) {
  InputFile input;
  EXPECT_NE(input.Open(std::filesystem::temp_directory_path().string()), 0);
  EXPECT_FALSE(input.IsOpen());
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
    MemoryConsole console;
    EditorState state(console);
    state.parameters = c.parameters;
    state.programPath = c.programPath;
    ReadProgramParameter(state);
    EXPECT_EQ(state.baseDirectory.Str(), c.baseDirectory) << c.programPath;
  }
}

}  // namespace
}  // namespace tarnwick
