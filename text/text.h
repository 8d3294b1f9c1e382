// Texts: length-counted runs of at most 255 characters with a fixed
// capacity. Every store into a text cuts the value at its capacity, so a
// field can never grow beyond what it is meant to hold. Fields use the
// BoundedText aliases below; a plain Text is a 255-character working copy;
// operations that work on any text take a TextBase, and read texts through
// a TextView.
//
// A character is a Char: a Unicode scalar value, or a byte that is not part
// of any character (a file in a single-byte locale, invalid UTF-8), kept as
// kByteEscape + byte so that it is written back as that same byte. Every
// column counts characters. Characters compare by value, which for bytes and
// for code points is the order of their encodings.
//
// A text stores its characters 1, 2 or 4 bytes each. A value given to it
// whole (a new text, a copy, Assign) is stored in the narrowest of these its
// characters need; Set, Append and Insert widen the storage when a character
// needs more, and no change narrows it again: a text stays two bytes wide
// after its only wide character is erased, until it is given a new value.
// One byte holds ASCII and the kept bytes (the byte itself), so an ASCII
// text, and every text in a single-byte locale, costs what a plain byte
// string does. A wider text keeps its characters in the
// same place while they fit there (up to 80 two-byte characters in a line),
// else in a separate block from the text blocks' pool (memory/block_pool.h),
// with room for its length rounded up to sixteen characters and grown as
// the text grows, whose address it keeps where its characters would stand.
//
// Positions in the public interface are 1-based, as everywhere in the editor.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tarnwick {

constexpr int kMaxText = 255;

using Char = char32_t;

// A byte of 128 or more that stands for itself rather than for a character.
constexpr Char kByteEscape = 0xDC00;
constexpr Char ByteChar(unsigned char b) { return b < 0x80 ? Char{b} : kByteEscape + b; }
constexpr bool IsKeptByte(Char c) { return c >= kByteEscape + 0x80 && c <= kByteEscape + 0xFF; }
// Bytes each the character needs in a text's storage.
constexpr int StorageWidth(Char c) { return (c < 0x80 || IsKeptByte(c)) ? 1 : (c <= 0xFFFF ? 2 : 4); }

// The most bytes a character takes in a file.
constexpr int kMaxCharBytes = 4;

// How a kept byte is encoded: as the byte it stands for (what a file holds),
// or, like every other character, as the UTF-8 form of its value (whose bytes
// then order as the values do).
enum class KeptBytes : uint8_t { kAsBytes, kAsValues };

// Writes the bytes of c at out, which has room for kMaxCharBytes, and gives
// the end of what was written: ASCII as one byte, a kept byte as kept says,
// every other character as UTF-8. The one encoder of characters.
inline char* PutEncoded(Char c, char* out, KeptBytes kept = KeptBytes::kAsBytes) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (kept == KeptBytes::kAsBytes && IsKeptByte(c)) {
    *out++ = static_cast<char>(c - kByteEscape);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Appends the bytes of c as a file holds them (see PutEncoded).
inline void AppendEncoded(Char c, std::string& out) {
  char bytes[kMaxCharBytes];
  out.append(bytes, PutEncoded(c, bytes));
}

class TextView;
// Writes the encoded bytes of s to out, which has room for kMaxCharBytes
// bytes a character; gives the end of what was written. Checked against
// reference::EncodeTo (text/text_reference.h).
char* EncodeTo(TextView s, char* out);

// A read-only run of characters, stored 1, 2 or 4 bytes each. Made from a
// byte string (a literal, say) it reads each byte as one character.
class TextView {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  constexpr TextView() = default;
  constexpr TextView(const char* s) : TextView(std::string_view(s)) {}          // NOLINT: implicit by design
  constexpr TextView(std::string_view s) : data_(s.data()), size_(s.size()) {}  // NOLINT
  TextView(const std::string& s) : TextView(std::string_view(s)) {}             // NOLINT
  constexpr TextView(const char* data, std::size_t size, int width) : data_(data), size_(size), width_(width) {}
  // Characters as values, four bytes each.
  TextView(std::u32string_view s)  // NOLINT
      : data_(reinterpret_cast<const char*>(s.data())), size_(s.size()), width_(4) {}
  TextView(const std::u32string& s) : TextView(std::u32string_view(s)) {}  // NOLINT

  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr int Width() const { return width_; }
  Char operator[](std::size_t i) const {
    if (width_ == 1) return ByteChar(static_cast<unsigned char>(data_[i]));
    if (width_ == 2) {
      char16_t c;
      std::memcpy(&c, data_ + 2 * i, 2);
      return c;
    }
    Char c;
    std::memcpy(&c, data_ + 4 * i, 4);
    return c;
  }
  TextView substr(std::size_t pos, std::size_t n = npos) const {
    if (pos > size_) pos = size_;
    if (n > size_ - pos) n = size_ - pos;
    return TextView(data_ + pos * static_cast<std::size_t>(width_), n, width_);
  }
  std::size_t find(Char c, std::size_t pos = 0) const;
  // Checked against reference::Find (text/text_reference.h).
  std::size_t find(TextView t, std::size_t pos = 0) const;
  std::size_t find_first_not_of(Char c) const;
  // The stored bytes of a one-byte view: each byte one character.
  std::string_view Narrow() const { return std::string_view(data_, size_); }
  // The stored bytes of any view: Width() bytes a character.
  std::string_view Stored() const { return std::string_view(data_, size_ * static_cast<std::size_t>(width_)); }
  // The encoded bytes (see AppendEncoded).
  std::string Str() const;
  void AppendTo(std::string& out) const;

  friend bool operator==(TextView a, TextView b);
  friend bool operator==(TextView a, const char* b) { return a == TextView(b); }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  int width_ = 1;
};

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
  TextBase& operator=(TextView s) {
    Assign(s);
    return *this;
  }
  TextBase& operator=(const char* s) {
    Assign(s);
    return *this;
  }
  TextBase& operator=(const std::string& s) {
    Assign(s);
    return *this;
  }
  TextBase& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }

  int Capacity() const { return cap_; }
  int Length() const { return len_; }
  bool Empty() const { return len_ == 0; }
  bool Full() const { return len_ >= cap_; }
  // Bytes per character in the storage: 1, 2 or 4.
  int Width() const { return width_; }

  // Character at 1-based position; 0 outside 1..Length().
  Char At(int pos) const { return (pos >= 1 && pos <= len_) ? Load(pos - 1) : 0; }
  // Overwrites the character at 1-based position (ignored outside 1..Length()).
  void Set(int pos, Char c) {
    if (pos < 1 || pos > len_) return;
    if (StorageWidth(c) > width_) Widen(StorageWidth(c), len_);
    Store(pos - 1, c);
    touched_ = 1;
  }
  // Whether the content may have changed since ClearTouched(): every change
  // sets it, so that whoever keeps a copy of the text need compare only the
  // texts that were touched.
  bool Touched() const { return touched_ != 0; }
  void ClearTouched() { touched_ = 0; }

  TextView View() const { return TextView(Bytes(), static_cast<std::size_t>(len_), width_); }
  // The encoded bytes: what the text is when written out.
  std::string Str() const { return View().Str(); }
  // Where the characters are stored (to prefetch them).
  const char* Data() const { return Bytes(); }
  // The stored characters (Width() bytes each) to change in place, for a
  // change that gives no character a wider storage than it has.
  char* StoredForChange() {
    touched_ = 1;
    return Bytes();
  }
  // The same, with room for at least chars characters at the text's width
  // (at most its capacity), the content kept: for a change in place that
  // may lengthen the text, which then gives the new length by SetLength.
  char* StoredForChange(int chars) {
    MakeRoom(chars < cap_ ? chars : cap_);
    return StoredForChange();
  }
  // The same for a change that writes every character anew: the content is
  // not kept, so a wider text that must grow moves nothing to its new block.
  char* StoredForRewrite(int chars) {
    if (width_ != 1 && Room() < chars) UseWidth(width_, chars < cap_ ? chars : cap_);
    return StoredForChange();
  }
  // The length after a change in place, at most the room asked for.
  void SetLength(int n) {
    len_ = static_cast<int16_t>(n);
    touched_ = 1;
  }

  void Clear() {
    len_ = 0;
    touched_ = 1;
  }
  void Assign(TextView s);
  // Assign of n characters stored two bytes each (cut to the capacity) of
  // which the caller knows one needs two bytes, as a decoder that made them
  // does: stored so without a look at them. units lie outside this text.
  void AssignTwoByte(const char16_t* units, int n);
  // Appends, cutting at the capacity.
  void Append(TextView s) { Insert(len_ + 1, s); }
  void Append(Char c);
  void Append(char c) { Append(ByteChar(static_cast<unsigned char>(c))); }
  // Inserts before 1-based position pos (Length()+1 appends); pos is clamped
  // to 1..Length()+1; whatever would go beyond the capacity is cut off.
  void Insert(int pos, TextView s);
  // Deletes count characters from 1-based position pos; out-of-range parts are ignored.
  void Erase(int pos, int count);
  // Every character from becomes to.
  void ReplaceAll(Char from, Char to);
  // Cuts the text to at most n characters.
  void Truncate(int n) {
    if (n < 0) n = 0;
    if (n < len_) {
      len_ = static_cast<int16_t>(n);
      touched_ = 1;
    }
  }
  // The characters from 1-based position pos, count of them (clamped to the text).
  TextView Sub(int pos, int count) const;

  friend bool operator==(const TextBase& a, const TextBase& b) { return a.View() == b.View(); }
  friend bool operator==(const TextBase& a, TextView b) { return a.View() == b; }
  friend bool operator==(const TextBase& a, const char* b) { return a.View() == TextView(b); }

 protected:
  TextBase(char* storage, int capacity) : inline_(storage), cap_(static_cast<int16_t>(capacity)) {}
  ~TextBase() {
    if (wideWidth_ != 0) DropBlock();
  }

 private:
  // The block of a wider text (only while Width() > 1).
  char32_t* Block() const {
    char32_t* block;
    std::memcpy(&block, inline_, sizeof block);
    return block;
  }
  const char* Bytes() const { return wideWidth_ == 0 ? inline_ : reinterpret_cast<const char*>(Block()); }
  char* Bytes() { return wideWidth_ == 0 ? inline_ : reinterpret_cast<char*>(Block()); }
  Char Load(int i) const {
    if (width_ == 1) return ByteChar(static_cast<unsigned char>(inline_[i]));
    return View()[static_cast<std::size_t>(i)];
  }
  void Store(int i, Char c);
  // Makes the storage at least width bytes per character with room for
  // chars characters (at least the length), keeping the content.
  void Widen(int width, int chars);
  // Gives a wider text room for chars characters, keeping the content.
  void MakeRoom(int chars) {
    if (width_ != 1 && Room() < chars) Regrow(chars);
  }
  void Regrow(int chars);
  // Gives the block back to the pool it came from (memory/block_pool.h).
  void DropBlock() noexcept;
  // Sets the storage width and room for a new content of chars characters
  // of the given width; the content is dropped.
  void UseWidth(int width, int chars);
  // Whether the bytes from `from` share any byte with this text's storage
  // (its own bytes or its block).
  bool Overlaps(const char* from, std::size_t bytes) const;
  // Characters the storage has room for at the text's width.
  int Room() const { return wideWidth_ == 0 ? cap_ / width_ : roomUnits_ * kRoomUnit; }
  static constexpr int kRoomUnit = 16;

  char* inline_;  // cap_ bytes inside the bounded type
  int16_t cap_;
  int16_t len_ = 0;
  uint8_t width_ = 1;
  uint8_t wideWidth_ = 0;  // bytes per character the block has room for; 0 = no block
  uint8_t roomUnits_ = 0;  // characters the block has room for, in kRoomUnit
  uint8_t touched_ = 1;
};

// A text whose capacity is fixed by its type, with its characters inside.
// Copies between capacities cut to the destination.
template <int N>
class BoundedText : public TextBase {
  // A wider text keeps the address of its block in the storage.
  static_assert(N >= static_cast<int>(sizeof(char32_t*)) && N <= kMaxText);

 public:
  BoundedText() : TextBase(storage_, N) {}
  BoundedText(TextView s) : TextBase(storage_, N) { Assign(s); }                        // NOLINT: implicit by design
  BoundedText(std::string_view s) : TextBase(storage_, N) { Assign(s); }                // NOLINT
  BoundedText(const std::string& s) : TextBase(storage_, N) { Assign(s); }              // NOLINT
  BoundedText(const char* s) : TextBase(storage_, N) { Assign(s); }                     // NOLINT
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

constexpr int kLineCapacity = 160;      // line texts, command lines, delimited texts
constexpr int kFileNameCapacity = 127;  // file names
constexpr int kShortCapacity = 31;      // words, keys, replies
constexpr int kKeywordCapacity = 20;    // help keyword fields
constexpr int kLabelCapacity = 63;      // labels of the field editor

using LineText = BoundedText<kLineCapacity>;
using FileName = BoundedText<kFileNameCapacity>;
using ShortText = BoundedText<kShortCapacity>;
using KeywordText = BoundedText<kKeywordCapacity>;
using LabelText = BoundedText<kLabelCapacity>;

// How the bytes of files, typed lines and names become characters: in a
// UTF-8 locale as UTF-8, every byte that is not part of a valid sequence
// kept as one character; in any other locale one character per byte.
enum class Charset : uint8_t { kBytes, kUtf8 };

// Stores the characters bytes stands for, cut to the capacity of text;
// gives how many of the bytes the stored characters take. Checked against
// reference::AssignDecoded (text/text_reference.h).
std::size_t AssignDecoded(TextBase& text, std::string_view bytes, Charset charset);
// The most bytes that many characters take in that character set.
inline std::string_view::size_type MaxBytesFor(int characters, Charset charset) {
  return static_cast<std::string_view::size_type>(characters) * (charset == Charset::kUtf8 ? kMaxCharBytes : 1);
}

}  // namespace tarnwick
