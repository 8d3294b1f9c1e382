/*
 * Splits the bytes of a descriptor into lines, using a buffer that outlives each call, so what
 * follows a line end there waits for the next Read. Read takes chunks up to the LF and calls Fill
 * only once the buffer is used up. Fill waits before every read and leaves the reason for a
 * failure in result_, which Read returns unless it must first deliver an unfinished line.
 */
#include "platform/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/signals.h"

namespace tarnwick {

bool LineReader::Fill() {
  for (;;) {
    if (!WaitReadable(fd_)) {
      result_ = Result::kInterrupted;
      return false;
    }
    const ssize_t n = read(fd_, buffer_, sizeof buffer_);
    if (n > 0) {
      pos_ = 0;
      end_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) {
      result_ = Result::kEnded;
      return false;
    }
    if (errno == EINTR || errno == EAGAIN) continue;
    error_ = errno;
    result_ = Result::kFailed;
    return false;
  }
}

LineReader::Result LineReader::Read(std::size_t maxChars, std::string& line,
                                    const std::function<void(std::string_view)>& seen) {
  line.clear();
  bool any = false;
  bool heldCarriageReturn = false;  // a CR at a buffer's end, shown once the next character is known
  for (;;) {
    if (pos_ == end_ && !Fill()) {
      if (result_ == Result::kInterrupted) {
        line.clear();
        return result_;
      }
      // The last line may lack its line end.
      if (!any) return result_;
      break;
    }
    any = true;
    const char* start = buffer_ + pos_;
    const std::size_t available = end_ - pos_;
    const void* found = std::memchr(start, '\n', available);
    const std::size_t length = found ? static_cast<std::size_t>(static_cast<const char*>(found) - start) : available;
    pos_ += found ? length + 1 : length;
    std::string_view chunk(start, length);
    // If one buffer ends in "ab\r" and the next starts with "\n", the CR is dropped; if it starts
    // with "c", the CR is stored and shown ahead of the "c".
    if (heldCarriageReturn) {
      heldCarriageReturn = false;
      if (!(found && chunk.empty())) {
        if (line.size() < maxChars) line.push_back('\r');
        if (seen) seen("\r");
      }
    }
    if (!chunk.empty() && chunk.back() == '\r') {
      chunk.remove_suffix(1);
      heldCarriageReturn = !found;  // dropped outright before the line end
    }
    // A full line stops growing, but the loop still runs to the LF, so the next call starts on a
    // fresh line.
    if (line.size() < maxChars) line.append(chunk.substr(0, maxChars - line.size()));
    if (seen && !chunk.empty()) seen(chunk);
    if (found) return Result::kLine;
  }
  return Result::kLine;
}

}  // namespace tarnwick
