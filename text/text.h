// Texts: length-counted runs of at most 255 single-byte characters with a
// fixed capacity. Every store into a text cuts the value at its capacity, so
// a field can never grow beyond what it is meant to hold. Fields use the
// BoundedText aliases below; a plain Text is a 255-character working copy;
// operations that work on any text take a TextBase.
//
// Positions in the public interface are 1-based, as everywhere in the editor;
// characters compare as unsigned bytes.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace tarnwick {

constexpr int kMaxText = 255;

// The operations every text offers, whatever its capacity. The characters
// live in the bounded type that holds them, sized to its capacity, so a line
// record carries room for 160 characters, not 255.
class TextBase {
 public:
  TextBase(const TextBase&) = delete;  // a copy is made as one of the bounded types
  // Assignment keeps the capacity of the destination and cuts the value to it.
  TextBase& operator=(const TextBase& other) {
    if (this != &other) Assign(other.View());
    return *this;
  }
  TextBase& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }
  TextBase& operator=(const char* s) {
    Assign(s);
    return *this;
  }

  int Capacity() const { return cap_; }
  int Length() const { return len_; }
  bool Empty() const { return len_ == 0; }
  bool Full() const { return len_ >= cap_; }

  // Character at 1-based position; 0 outside 1..Length().
  unsigned char At(int pos) const {
    return (pos >= 1 && pos <= len_) ? static_cast<unsigned char>(data_[pos - 1]) : 0;
  }
  // Overwrites the character at 1-based position (ignored outside 1..Length()).
  void Set(int pos, char c) {
    if (pos >= 1 && pos <= len_) data_[pos - 1] = c;
  }

  std::string_view View() const { return std::string_view(data_, static_cast<std::size_t>(len_)); }
  std::string Str() const { return std::string(View()); }
  const char* Data() const { return data_; }

  void Clear() { len_ = 0; }
  void Assign(std::string_view s) {
    len_ = static_cast<int>(s.size() < static_cast<std::size_t>(cap_) ? s.size() : static_cast<std::size_t>(cap_));
    // An empty view may hold a null pointer, which memmove must not be given.
    if (len_ > 0) std::memmove(data_, s.data(), static_cast<std::size_t>(len_));
  }
  // Appends, cutting at the capacity.
  void Append(std::string_view s) { Insert(len_ + 1, s); }
  void Append(char c) { Insert(len_ + 1, std::string_view(&c, 1)); }
  // Inserts before 1-based position pos (Length()+1 appends); pos is clamped
  // to 1..Length()+1; whatever would go beyond the capacity is cut off.
  void Insert(int pos, std::string_view s);
  // Deletes count characters from 1-based position pos; out-of-range parts are ignored.
  void Erase(int pos, int count);
  // Cuts the text to at most n characters.
  void Truncate(int n) {
    if (n < 0) n = 0;
    if (n < len_) len_ = n;
  }
  // The characters from 1-based position pos, count of them (clamped to the text).
  std::string_view Sub(int pos, int count) const;

  friend bool operator==(const TextBase& a, const TextBase& b) { return a.View() == b.View(); }
  friend bool operator==(const TextBase& a, std::string_view b) { return a.View() == b; }
  friend bool operator==(const TextBase& a, const char* b) { return a.View() == std::string_view(b); }

 protected:
  TextBase(char* storage, int capacity) : data_(storage), cap_(capacity) {}
  ~TextBase() = default;

 private:
  char* data_;
  int cap_;
  int len_ = 0;
};

// A text whose capacity is fixed by its type, with its characters inside.
// Copies between capacities cut to the destination.
template <int N>
class BoundedText : public TextBase {
  static_assert(N >= 1 && N <= kMaxText);

 public:
  BoundedText() : TextBase(storage_, N) {}
  BoundedText(std::string_view s) : TextBase(storage_, N) { Assign(s); }  // NOLINT: implicit by design
  BoundedText(const char* s) : TextBase(storage_, N) { Assign(s); }       // NOLINT
  BoundedText(const TextBase& other) : TextBase(storage_, N) { Assign(other.View()); }  // NOLINT
  BoundedText(const BoundedText& other) : TextBase(storage_, N) { Assign(other.View()); }
  BoundedText& operator=(const BoundedText& other) {
    Assign(other.View());
    return *this;
  }
  using TextBase::operator=;

 private:
  char storage_[N];
};

// The working text: room for the longest text, 255 characters.
using Text = BoundedText<kMaxText>;

constexpr int kLineCapacity = 160;     // line texts, command lines, delimited texts
constexpr int kFileNameCapacity = 127; // file names
constexpr int kShortCapacity = 31;     // words, keys, replies
constexpr int kKeywordCapacity = 20;   // help keyword fields
constexpr int kLabelCapacity = 63;     // labels of the field editor

using LineText = BoundedText<kLineCapacity>;
using FileName = BoundedText<kFileNameCapacity>;
using ShortText = BoundedText<kShortCapacity>;
using KeywordText = BoundedText<kKeywordCapacity>;
using LabelText = BoundedText<kLabelCapacity>;

}  // namespace tarnwick
