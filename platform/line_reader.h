// Lines read from a file descriptor through a fixed buffer. Of a line at most
// the asked number of characters is kept; the rest up to the line end passes
// by without being stored, so memory stays bounded whatever the input holds.
// A line ends at LF; a CR just before the line end (or the end of the input)
// is dropped.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tarnwick {

class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  enum class Result { kLine, kInterrupted, kEnded, kFailed };
  // Reads the next line into line. Every character of it, kept or not, is
  // also handed to seen when given (the batch echo), the dropped CR aside.
  // kInterrupted: a signal arrived while waiting; what was read of the line
  // is discarded. kFailed: the read failed, Error() gives the code.
  Result Read(std::size_t maxChars, std::string& line, const std::function<void(std::string_view)>& seen = nullptr);
  int Error() const { return error_; }

 private:
  bool Fill();  // false when nothing more could be read; result_ says why

  int fd_;
  char buffer_[4096];
  std::size_t pos_ = 0, end_ = 0;
  Result result_ = Result::kLine;
  int error_ = 0;
};

}  // namespace tarnwick
