#include "platform/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tarnwick {

namespace {
constexpr int kEndMark = 26;
constexpr std::size_t kBufferSize = 1 << 16;

// CR, LF and the end mark are all below 32, so one comparison passes almost
// every ordinary character.
inline bool IsLineStop(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 32 && (u == '\r' || u == '\n' || u == kEndMark);
}

// The first line stop at or after p. Eight bytes at a time are passed over
// while none of them is below 32 (the test is exact for "some byte < 32").
const char* SkipOrdinary(const char* p, const char* limit) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  for (;;) {
    while (limit - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if (((word - kOnes * 32) & ~word & kHigh) != 0) break;
      p += 8;
    }
    // Look at the word that holds a control character (a tab, say) byte by byte.
    const char* end = limit - p >= 8 ? p + 8 : limit;
    for (; p < end; ++p) {
      if (IsLineStop(*p)) return p;
    }
    if (p == limit) return p;
  }
}
}

int InputFile::Open(const std::string& name) {
  Close();
  sawLineEnd_ = sawCarriageReturn_ = false;
  pos_ = end_ = 0;
  error_ = 0;
  struct stat info {};
  if (::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return EISDIR;
  errno = 0;
  file_ = std::fopen(name.c_str(), "rb");
  if (file_ == nullptr) return errno != 0 ? errno : ENOENT;
  buffer_.resize(kBufferSize);
  return 0;
}

void InputFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

// Lines are cut out of a block of the file at a time.
bool InputFile::Fill() {
  if (pos_ < end_) return true;
  if (file_ == nullptr) return false;
  errno = 0;
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  pos_ = 0;
  if (end_ == 0 && std::ferror(file_)) error_ = errno != 0 ? errno : EIO;
  return end_ > 0;
}

int InputFile::Peek() { return Fill() ? static_cast<unsigned char>(buffer_[pos_]) : EOF; }

bool InputFile::AtEnd() {
  const int c = Peek();
  return c == EOF || c == kEndMark;
}

int InputFile::ReadLine(TextBase& text, Charset charset) {
  text.Clear();
  if (file_ == nullptr) return EBADF;
  char kept[kMaxText * kMaxCharBytes];
  int count = 0;
  const int capacity = static_cast<int>(MaxBytesFor(text.Capacity(), charset));
  while (Fill()) {
    // Take the ordinary characters up to the next line end or end mark.
    const char* begin = buffer_.data() + pos_;
    const char* stop = begin;
    const char* limit = buffer_.data() + end_;
    stop = SkipOrdinary(stop, limit);
    const int run = static_cast<int>(stop - begin);
    const int take = run < capacity - count ? run : capacity - count;
    if (take > 0) {
      std::memcpy(kept + count, begin, static_cast<std::size_t>(take));
      count += take;
    }
    pos_ += static_cast<std::size_t>(run);
    if (stop == limit) continue;  // the line goes on in the next block
    if (*stop == static_cast<char>(kEndMark)) break;  // the mark stays and keeps ending the input
    ++pos_;
    sawLineEnd_ = true;
    if (*stop == '\r') {
      sawCarriageReturn_ = true;
      if (Peek() == '\n') ++pos_;
    }
    break;
  }
  AssignDecoded(text, std::string_view(kept, static_cast<std::size_t>(count)), charset);
  return error_;
}

OutputFile::~OutputFile() { Close(); }

int OutputFile::Open(const std::string& name, Mode mode) {
  if (file_ != nullptr) Close();
  errno = 0;
  file_ = std::fopen(name.c_str(), mode == Mode::kAppend ? "ab" : "wb");
  if (file_ == nullptr) return errno != 0 ? errno : EIO;
  // Lines are gathered here and go out in large blocks, not one stream call
  // per line.
  buffer_.resize(kBufferSize);
  used_ = 0;
  return 0;
}

int OutputFile::Flush() {
  if (used_ == 0) return 0;
  errno = 0;
  const std::size_t written = std::fwrite(buffer_.data(), 1, used_, file_);
  const bool complete = written == used_;
  used_ = 0;
  return complete ? 0 : (errno != 0 ? errno : EIO);
}

int OutputFile::WriteLine(std::string_view text, std::string_view lineEnd) {
  if (file_ == nullptr) return EBADF;
  for (const std::string_view part : {text, lineEnd}) {
    if (part.size() > buffer_.size() - used_) {
      if (const int error = Flush()) return error;
    }
    if (!part.empty()) std::memcpy(buffer_.data() + used_, part.data(), part.size());
    used_ += part.size();
  }
  return 0;
}

int OutputFile::Close() {
  if (file_ == nullptr) return 0;
  const int flushError = Flush();
  errno = 0;
  const int result = std::fclose(file_);
  file_ = nullptr;
  if (flushError != 0) return flushError;
  return result == 0 ? 0 : (errno != 0 ? errno : EIO);
}

bool FileExists(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CanOpenForReading(const std::string& name) {
  InputFile file;
  return file.Open(name) == 0;
}

}  // namespace tarnwick
