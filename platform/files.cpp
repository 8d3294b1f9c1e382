#include "platform/files.h"

#include <sys/stat.h>

#include <cerrno>

namespace tarnwick {

namespace {
constexpr int kEndMark = 26;
}

int InputFile::Open(const std::string& name) {
  Close();
  sawLineEnd_ = sawCarriageReturn_ = false;
  struct stat info {};
  if (::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return EISDIR;
  errno = 0;
  file_ = std::fopen(name.c_str(), "rb");
  if (file_ == nullptr) return errno != 0 ? errno : ENOENT;
  return 0;
}

void InputFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

int InputFile::Peek() {
  const int c = getc_unlocked(file_);
  if (c != EOF) std::ungetc(c, file_);
  return c;
}

int InputFile::Get() { return getc_unlocked(file_); }

bool InputFile::AtEnd() {
  if (file_ == nullptr) return true;
  const int c = Peek();
  return c == EOF || c == kEndMark;
}

int InputFile::ReadLine(Text& text) {
  text.Clear();
  if (file_ == nullptr) return EBADF;
  char buffer[kMaxText];
  int kept = 0;
  const int capacity = text.Capacity();
  for (;;) {
    const int c = Get();
    if (c == EOF || c == kEndMark) {
      if (c == kEndMark) std::ungetc(c, file_);  // the mark keeps ending the input
      break;
    }
    if (c == '\r') {
      sawLineEnd_ = sawCarriageReturn_ = true;
      if (Peek() == '\n') Get();
      break;
    }
    if (c == '\n') {
      sawLineEnd_ = true;
      break;
    }
    if (kept < capacity) buffer[kept++] = static_cast<char>(c);
  }
  text.Assign(std::string_view(buffer, static_cast<std::size_t>(kept)));
  return std::ferror(file_) ? (errno != 0 ? errno : EIO) : 0;
}

OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
}

int OutputFile::Open(const std::string& name, Mode mode) {
  if (file_ != nullptr) Close();
  errno = 0;
  file_ = std::fopen(name.c_str(), mode == Mode::kAppend ? "ab" : "wb");
  if (file_ == nullptr) return errno != 0 ? errno : EIO;
  return 0;
}

int OutputFile::WriteLine(std::string_view text, std::string_view lineEnd) {
  if (file_ == nullptr) return EBADF;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() ||
      std::fwrite(lineEnd.data(), 1, lineEnd.size(), file_) != lineEnd.size()) {
    return errno != 0 ? errno : EIO;
  }
  return 0;
}

int OutputFile::Close() {
  if (file_ == nullptr) return 0;
  errno = 0;
  const int result = std::fclose(file_);
  file_ = nullptr;
  return result == 0 ? 0 : (errno != 0 ? errno : EIO);
}

bool FileExists(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0;
}

bool CanOpenForReading(const std::string& name) {
  InputFile file;
  return file.Open(name) == 0;
}

}  // namespace tarnwick
