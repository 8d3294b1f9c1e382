#include "text/text.h"

#include <algorithm>

namespace tarnwick {

namespace {

// Copies the first n characters of s out as values (s may point into the
// text about to change); gives the storage width they need.
int Unpack(TextView s, int n, Char* out) {
  int width = 1;
  for (int i = 0; i < n; ++i) {
    out[i] = s[static_cast<std::size_t>(i)];
    width = std::max(width, StorageWidth(out[i]));
  }
  return width;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at bytes[i] and its value; 0 when
// the byte there begins none (a lone continuation byte, an overlong form, a
// surrogate, a value beyond U+10FFFF, a cut sequence, bytes F5 to FF).
int DecodeOne(std::string_view bytes, std::size_t i, Char& value) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
  const std::size_t left = bytes.size() - i;
  const unsigned char lead = b(0);
  if (lead < 0x80) {
    value = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (left < 2 || !IsContinuation(b(1))) return 0;
    value = static_cast<Char>(((lead & 0x1F) << 6) | (b(1) & 0x3F));
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (left < 3 || !IsContinuation(b(1)) || !IsContinuation(b(2))) return 0;
    if (lead == 0xE0 && b(1) < 0xA0) return 0;  // overlong
    if (lead == 0xED && b(1) > 0x9F) return 0;  // surrogate
    value = static_cast<Char>(((lead & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F));
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (left < 4 || !IsContinuation(b(1)) || !IsContinuation(b(2)) || !IsContinuation(b(3))) return 0;
    if (lead == 0xF0 && b(1) < 0x90) return 0;  // overlong
    if (lead == 0xF4 && b(1) > 0x8F) return 0;  // beyond U+10FFFF
    value = static_cast<Char>(((lead & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F));
    return 4;
  }
  return 0;
}

}  // namespace

// ---- Encoding ----

void AppendEncoded(Char c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (IsKeptByte(c)) {
    out.push_back(static_cast<char>(c - kByteEscape));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void AssignDecoded(TextBase& text, std::string_view bytes, Charset charset) {
  if (charset == Charset::kBytes) {
    text.Assign(bytes);
    return;
  }
  // Mostly ASCII: the bytes are the characters until the first one of 128 or more.
  std::size_t i = 0;
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  if (i == bytes.size()) {
    text.Assign(bytes);
    return;
  }
  Char chars[kMaxText];
  int n = 0;
  for (; n < static_cast<int>(i) && n < text.Capacity(); ++n) chars[n] = static_cast<unsigned char>(bytes[n]);
  while (i < bytes.size() && n < text.Capacity()) {
    Char value = 0;
    const int length = DecodeOne(bytes, i, value);
    if (length == 0) {
      chars[n++] = ByteChar(static_cast<unsigned char>(bytes[i]));
      ++i;
    } else {
      chars[n++] = value;
      i += static_cast<std::size_t>(length);
    }
  }
  text.Clear();
  // Values, stored one by one at the width they need.
  text.Assign(TextView(reinterpret_cast<const char*>(chars), static_cast<std::size_t>(n), 4));
}

// ---- TextView ----

std::size_t TextView::find(Char c, std::size_t pos) const {
  if (width_ == 1) {
    if (StorageWidth(c) != 1) return npos;
    const auto byte = static_cast<char>(IsKeptByte(c) ? c - kByteEscape : c);
    return Narrow().find(byte, pos);
  }
  for (std::size_t i = pos; i < size_; ++i)
    if ((*this)[i] == c) return i;
  return npos;
}

std::size_t TextView::find(TextView t, std::size_t pos) const {
  if (width_ == 1 && t.width_ == 1) return Narrow().find(t.Narrow(), pos);
  if (t.size_ > size_) return npos;
  for (std::size_t i = pos; i + t.size_ <= size_; ++i) {
    std::size_t k = 0;
    while (k < t.size_ && (*this)[i + k] == t[k]) ++k;
    if (k == t.size_) return i;
  }
  return npos;
}

std::size_t TextView::find_first_not_of(Char c) const {
  for (std::size_t i = 0; i < size_; ++i)
    if ((*this)[i] != c) return i;
  return npos;
}

bool operator==(TextView a, TextView b) {
  if (a.size_ != b.size_) return false;
  if (a.width_ == b.width_) return a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_ * static_cast<std::size_t>(a.width_)) == 0;
  for (std::size_t i = 0; i < a.size_; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

void TextView::AppendTo(std::string& out) const {
  if (width_ == 1) {
    out.append(Narrow());
    return;
  }
  for (std::size_t i = 0; i < size_; ++i) AppendEncoded((*this)[i], out);
}

std::string_view Encoded(TextView s, std::string& buffer) {
  if (s.Width() == 1) return s.Narrow();
  buffer.clear();
  s.AppendTo(buffer);
  return buffer;
}

std::string TextView::Str() const {
  std::string out;
  AppendTo(out);
  return out;
}

// ---- TextBase ----

void TextBase::Store(int i, Char c) {
  if (width_ == 1) {
    inline_[i] = static_cast<char>(IsKeptByte(c) ? c - kByteEscape : c);
  } else if (width_ == 2) {
    const auto value = static_cast<char16_t>(c);
    std::memcpy(Bytes() + 2 * i, &value, 2);
  } else {
    std::memcpy(Bytes() + 4 * i, &c, 4);
  }
}

void TextBase::UseWidth(int width) {
  if (width == 1) {
    // The one-byte characters take the place of the block's address.
    if (wideWidth_ != 0) delete[] Block();
    wideWidth_ = 0;
  } else if (wideWidth_ < width) {
    if (wideWidth_ != 0) delete[] Block();
    // Room for the whole capacity at this width, so that the text does not
    // move again while it stays this wide.
    char32_t* block = new char32_t[(static_cast<std::size_t>(cap_) * static_cast<std::size_t>(width) + 3) / 4];
    std::memcpy(inline_, &block, sizeof block);
    wideWidth_ = static_cast<uint8_t>(width);
  }
  width_ = static_cast<uint8_t>(width);
}

void TextBase::Widen(int width) {
  if (width <= width_) return;
  Char chars[kMaxText];
  const int n = len_;
  Unpack(View(), n, chars);
  UseWidth(width);
  for (int i = 0; i < n; ++i) Store(i, chars[i]);
}

void TextBase::Assign(TextView s) {
  touched_ = 1;
  const int n = static_cast<int>(s.size() < static_cast<std::size_t>(cap_) ? s.size() : static_cast<std::size_t>(cap_));
  if (s.Width() == 1) {
    // A narrow view never points into a block, so dropping the block is safe.
    UseWidth(1);
    len_ = static_cast<int16_t>(n);
    // An empty view may hold a null pointer, which memmove must not be given.
    if (n > 0) std::memmove(inline_, s.Narrow().data(), static_cast<std::size_t>(n));
    return;
  }
  // s may be a view into this text: its characters are taken out first.
  Char chars[kMaxText];
  UseWidth(Unpack(s, n, chars));
  for (int i = 0; i < n; ++i) Store(i, chars[i]);
  len_ = static_cast<int16_t>(n);
}

void TextBase::ReplaceAll(Char from, Char to) {
  touched_ = 1;
  if (width_ == 1 && StorageWidth(from) == 1 && StorageWidth(to) == 1) {
    const auto byte = [](Char c) { return static_cast<char>(IsKeptByte(c) ? c - kByteEscape : c); };
    const char f = byte(from), t = byte(to);
    for (int i = 0; i < len_; ++i)
      if (inline_[i] == f) inline_[i] = t;
    return;
  }
  for (int p = 1; p <= len_; ++p)
    if (At(p) == from) Set(p, to);
}

void TextBase::Append(Char c) {
  if (len_ >= cap_) return;
  touched_ = 1;
  if (StorageWidth(c) > width_) Widen(StorageWidth(c));
  Store(len_, c);
  ++len_;
}

void TextBase::Insert(int pos, TextView s) {
  if (pos < 1) pos = 1;
  if (pos > len_ + 1) pos = len_ + 1;
  const int at = pos - 1;
  const int room = cap_ - at;  // characters that may stand from 'at' on
  if (room <= 0 || s.empty()) return;  // an empty view may carry a null pointer
  touched_ = 1;
  const int add = static_cast<int>(s.size()) < room ? static_cast<int>(s.size()) : room;
  // The tail that still fits after the inserted part.
  int tail = len_ - at;
  if (tail > room - add) tail = room - add;
  // s may point into this text: copy it aside before shifting.
  if (width_ == 1 && s.Width() == 1) {
    char buffer[kMaxText];
    std::memcpy(buffer, s.Narrow().data(), static_cast<std::size_t>(add));
    std::memmove(inline_ + at + add, inline_ + at, static_cast<std::size_t>(tail));
    std::memcpy(inline_ + at, buffer, static_cast<std::size_t>(add));
  } else {
    Char chars[kMaxText];
    Widen(Unpack(s, add, chars));
    char* bytes = Bytes();
    const auto w = static_cast<std::size_t>(width_);
    std::memmove(bytes + (at + add) * w, bytes + at * w, static_cast<std::size_t>(tail) * w);
    for (int i = 0; i < add; ++i) Store(at + i, chars[i]);
  }
  len_ = static_cast<int16_t>(at + add + tail);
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
  touched_ = 1;
  char* bytes = Bytes();
  const auto w = static_cast<std::size_t>(width_);
  std::memmove(bytes + static_cast<std::size_t>(at) * w, bytes + static_cast<std::size_t>(at + count) * w,
               static_cast<std::size_t>(len_ - at - count) * w);
  len_ = static_cast<int16_t>(len_ - count);
}

TextView TextBase::Sub(int pos, int count) const {
  if (count <= 0 || pos > len_) return {};
  if (pos < 1) {
    count -= 1 - pos;
    pos = 1;
    if (count <= 0) return {};
  }
  if (count > len_ - pos + 1) count = len_ - pos + 1;
  return View().substr(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(count));
}

}  // namespace tarnwick
