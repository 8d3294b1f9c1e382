/*
 * Decodes bytes into a text, writes characters back out as bytes and searches one text for
 * another, each in a single forward pass. The functions share no state, and the decoder fills a
 * local string before handing it over in one Assign.
 */
#include "text/text_reference.h"

#include <string>

namespace tarnwick::reference {

std::size_t AssignDecoded(TextBase& text, std::string_view bytes, Charset charset) {
  std::u32string chars;
  std::size_t i = 0;
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  // The bounds test comes first, so a sequence cut off by the end of bytes fails here without
  // reading past it.
  const auto continuation = [&](std::size_t k) { return k < bytes.size() && (at(k) & 0xC0) == 0x80; };
  while (i < bytes.size() && static_cast<int>(chars.size()) < text.Capacity()) {
    const unsigned char b = at(i);
    // The fallback when no branch below matches: a malformed lead consumes one byte, and decoding
    // resumes at the next.
    Char value = ByteChar(b);
    std::size_t length = 1;
    if (charset == Charset::kBytes) {
      // One character a byte.
    } else if (b >= 0xC2 && b <= 0xDF && continuation(i + 1)) {
      // C3 A9 gives (3 << 6) | 0x29 = 0xE9.
      value = ((b & 0x1F) << 6) | (at(i + 1) & 0x3F);
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF && continuation(i + 1) && continuation(i + 2) &&
               !(b == 0xE0 && at(i + 1) < 0xA0) && !(b == 0xED && at(i + 1) > 0x9F)) {
      // Neither an overlong form nor a surrogate.
      value = ((b & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F);
      length = 3;
    } else if (b >= 0xF0 && b <= 0xF4 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3) &&
               !(b == 0xF0 && at(i + 1) < 0x90) && !(b == 0xF4 && at(i + 1) > 0x8F)) {
      // Neither an overlong form nor beyond U+10FFFF.
      value = ((b & 0x07) << 18) | ((at(i + 1) & 0x3F) << 12) | ((at(i + 2) & 0x3F) << 6) | (at(i + 3) & 0x3F);
      length = 4;
    }
    chars.push_back(value);
    i += length;
  }
  text.Assign(TextView(chars));
  return i;
}

char* EncodeTo(TextView s, char* out) {
  for (std::size_t i = 0; i < s.size(); ++i) out = PutEncoded(s[i], out);
  return out;
}

std::size_t Find(TextView s, TextView t, std::size_t pos) {
  // An empty t matches at once at pos, provided pos is at most s.size().
  for (std::size_t i = pos; i + t.size() <= s.size(); ++i) {
    std::size_t k = 0;
    while (k < t.size() && s[i + k] == t[k]) ++k;
    if (k == t.size()) return i;
  }
  return TextView::npos;
}

}  // namespace tarnwick::reference
