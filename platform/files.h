// Text files as the editor reads and writes them. Input lines end at CR,
// CR LF or a bare LF; a character of code 26 ends the input; at most 160
// characters of a line are kept. Output lines are written with the line end
// the caller chooses. Failures give the system's error code (0 = success).
#pragma once

#include <cstdio>
#include <string>
#include <vector>
#include <string_view>

#include "text/text.h"

namespace tarnwick {

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() { Close(); }

  // Opens for reading; gives the error code. A directory does not open.
  int Open(const std::string& name);
  bool IsOpen() const { return file_ != nullptr; }
  void Close();
  // No characters left, or the next one is the end mark (code 26).
  bool AtEnd();
  // Reads the next line into text as characters of the character set (cut
  // to its capacity, so at most 4 bytes a character are looked at); gives
  // the error code.
  int ReadLine(TextBase& text, Charset charset = Charset::kBytes);
  // Whether a line end was seen and whether every one seen was a bare LF.
  bool SawLineEnd() const { return sawLineEnd_; }
  bool OnlyBareLineFeeds() const { return sawLineEnd_ && !sawCarriageReturn_; }

 private:
  bool Fill();  // false at the end of the file (or on a read error)
  int Peek();

  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  std::size_t pos_ = 0, end_ = 0;
  int error_ = 0;
  bool sawLineEnd_ = false;
  bool sawCarriageReturn_ = false;
};

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  enum class Mode { kCreate, kAppend };
  int Open(const std::string& name, Mode mode);
  int WriteLine(std::string_view text, std::string_view lineEnd);
  int Close();  // gives the error of the final flush, if any
  bool IsOpen() const { return file_ != nullptr; }

 private:
  int Flush();

  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;  // lines not yet handed to the stream
  std::size_t used_ = 0;
};

bool FileExists(const std::string& name);
bool IsDirectory(const std::string& name);
bool CanOpenForReading(const std::string& name);

}  // namespace tarnwick
