#include "text/text.h"

namespace tarnwick {

void TextBase::Insert(int pos, std::string_view s) {
  if (pos < 1) pos = 1;
  if (pos > len_ + 1) pos = len_ + 1;
  const int at = pos - 1;
  const int room = cap_ - at;  // characters that may stand from 'at' on
  if (room <= 0 || s.empty()) return;  // an empty view may carry a null pointer
  const int add = static_cast<int>(s.size()) < room ? static_cast<int>(s.size()) : room;
  // The tail that still fits after the inserted part.
  int tail = len_ - at;
  if (tail > room - add) tail = room - add;
  // s may point into this text: copy it aside before shifting.
  char buffer[kMaxText];
  std::memcpy(buffer, s.data(), static_cast<std::size_t>(add));
  std::memmove(data_ + at + add, data_ + at, static_cast<std::size_t>(tail));
  std::memcpy(data_ + at, buffer, static_cast<std::size_t>(add));
  len_ = at + add + tail;
}

void TextBase::Erase(int pos, int count) {
  if (count <= 0 || pos > len_) return;
  if (pos < 1) {
    count -= 1 - pos;
    pos = 1;
    if (count <= 0) return;
  }
  const int at = pos - 1;
  if (count > len_ - at) count = len_ - at;
  std::memmove(data_ + at, data_ + at + count, static_cast<std::size_t>(len_ - at - count));
  len_ -= count;
}

std::string_view TextBase::Sub(int pos, int count) const {
  if (count <= 0 || pos > len_) return {};
  if (pos < 1) {
    count -= 1 - pos;
    pos = 1;
    if (count <= 0) return {};
  }
  if (count > len_ - pos + 1) count = len_ - pos + 1;
  return std::string_view(data_ + pos - 1, static_cast<std::size_t>(count));
}

}  // namespace tarnwick
