// Text files as the editor reads them. Input lines end at CR,
// CR LF or a bare LF; a character of code 26 ends the input; at most 160
// characters of a line are kept. Failures give the system's error code
// (0 = success).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "text/text.h"

namespace tarnwick {

class InputFile {
 public:
  // The file is read this many bytes at a time.
  static constexpr std::size_t kBlockSize = std::size_t{1} << 18;

  explicit InputFile(FileSystem& files) : files_(files) {}
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() { Close(); }

  // Opens for reading; gives the error code. Only what can be read to an end
  // without waiting opens: not a directory, a FIFO, a socket, nor a device
  // other than /dev/null.
  int Open(const std::string& name);
  bool IsOpen() const { return open_; }
  // The name last opened, and the file as it was when it was opened.
  const std::string& Name() const { return name_; }
  const FileInfo& Info() const { return info_; }
  void Close();
  // No characters left, or the next one is the end mark (code 26).
  bool AtEnd();
  // Reads the next line into text as characters of the character set (cut
  // to its capacity, so at most 4 bytes a character are looked at); gives
  // the error code.
  int ReadLine(TextBase& text, Charset charset = Charset::kBytes);
  // The error code of the last failed read (0 = none): a read that fails
  // while looking for the end of the input counts too.
  int Error() const { return error_; }
  // Whether a line end was seen and whether every one seen was CR LF.
  bool SawLineEnd() const { return sawLineEnd_; }
  bool OnlyCrLfLineEnds() const { return sawLineEnd_ && !sawOtherLineEnd_; }

  // What the reading could not keep: lines longer than they could hold, and
  // the bytes behind an end mark that stopped the reading.
  int CutLines() const { return cutLines_; }
  int FirstCutLine() const { return firstCutLine_; }
  // The line in which the end mark stands (0: none was met).
  int EndMarkLine() const { return endMarkLine_; }
  // Reads on past the end mark and gives the number of bytes behind it (the
  // same number at every call).
  long long BytesAfterEndMark();

 private:
  bool Fill();  // false at the end of the file (or on a read error)
  int Peek();
  // ReadLine of a line the block read does not hold with the byte after its
  // end: one that goes on into the next block, whose CR is the block's last
  // byte, that ends the input or that ends at the mark. capacity is the most
  // bytes it may keep.
  int ReadAcrossBlocks(TextBase& text, Charset charset, int capacity);

  FileSystem& files_;
  FileSystem::Handle handle_ = -1;
  bool open_ = false;
  std::string name_;
  FileInfo info_;
  long long afterMark_ = -1;  // counted once: -1 until then
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0, end_ = 0;
  int error_ = 0;
  bool sawLineEnd_ = false;
  bool sawOtherLineEnd_ = false;  // a bare LF or a bare CR
  int linesRead_ = 0;
  int linesEnded_ = 0;
  int cutLines_ = 0;
  int firstCutLine_ = 0;
  int endMarkLine_ = 0;
};

// The line scan of ReadLine: the first line stop (CR, LF or the end mark,
// code 26) at or after p, or limit when there is none before it.
const char* SkipOrdinary(const char* p, const char* limit);

bool FileExists(FileSystem& files, const std::string& name);
bool IsDirectory(FileSystem& files, const std::string& name);
bool CanOpenForReading(FileSystem& files, const std::string& name);
// The program's own file with links resolved, from the system or else from
// the path it was started by; empty when neither tells.
std::string ProgramFile(const std::string& startedAs);

}  // namespace tarnwick
