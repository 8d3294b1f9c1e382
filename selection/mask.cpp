#include "selection/mask.h"

#include <cstring>

#include "editor/prompts.h"
#include "text/strings.h"

namespace tarnwick {

namespace {

constexpr std::string_view kPatternMismatch = "Pattern does not match mask";
constexpr std::string_view kBadMask = "Bad Mask";

// What a blotted position of the working copy holds.
constexpr char kBlot = '\0';

bool IsUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(unsigned char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

bool IsMaskChar(unsigned char maskChar) {
  return std::string_view("?AENXaenx").find(static_cast<char>(maskChar)) != std::string_view::npos;
}

bool FitsMaskClass(unsigned char maskChar, unsigned char c) {
  switch (maskChar) {
    case 'N':
    case 'n':
      return IsDigit(c);
    case 'A':
      return IsUpper(c);
    case 'a':
      return IsLower(c);
    case 'X':
    case 'x':
      return IsLetter(c) || IsDigit(c);
    case 'E':
    case 'e':
    case '?':
      return true;
    default:
      return false;
  }
}

bool FindMaskMatches(EditorState& state, std::string_view mask, std::string_view sample,
                     std::string_view text, MatchPositions& found) {
  if (sample.size() != mask.size()) TerminatingError(state, kPatternMismatch);
  // An empty mask would match everywhere without moving on.
  if (mask.empty()) TerminatingError(state, kBadMask);

  // The working copy: failed start positions and matched characters are
  // blotted out so that the anchor search moves on. No allocation.
  char copy[kMaxText];
  const int t = text.size() < static_cast<std::size_t>(kMaxText) ? static_cast<int>(text.size()) : kMaxText;
  std::memcpy(copy, text.data(), static_cast<std::size_t>(t));

  const int m = static_cast<int>(mask.size());
  const std::size_t anchorIndex = mask.find('E');
  const int e = anchorIndex == std::string_view::npos ? 0 : static_cast<int>(anchorIndex) + 1;
  const int last = t - m + 1;
  int start = 1;
  bool any = false;

  for (;;) {
    if (e > 0) {
      // No match can begin before the first place where the anchored
      // character could stand.
      const void* hit = std::memchr(copy, sample[static_cast<std::size_t>(e - 1)], static_cast<std::size_t>(t));
      if (hit == nullptr) break;
      const int q = static_cast<int>(static_cast<const char*>(hit) - copy) + 1;
      if (q - e + 1 > start) start = q - e + 1;
    }
    if (start > last) break;

    bool fits = true;
    for (int i = 1; i <= m && fits; ++i) {
      const unsigned char maskChar = static_cast<unsigned char>(mask[static_cast<std::size_t>(i - 1)]);
      const unsigned char c = static_cast<unsigned char>(copy[start + i - 2]);
      if (!IsMaskChar(maskChar)) TerminatingError(state, kBadMask);
      if (maskChar == 'E' || maskChar == 'e') {
        fits = c == static_cast<unsigned char>(sample[static_cast<std::size_t>(i - 1)]);
      } else {
        fits = FitsMaskClass(maskChar, c);
      }
    }
    copy[start - 1] = kBlot;

    if (!fits) {
      ++start;
      continue;
    }
    found.set(static_cast<std::size_t>(start));
    std::memset(copy + start - 1, kBlot, static_cast<std::size_t>(m));  // a match is never reused
    start += m;
    any = true;
  }
  return any;
}

int FirstMaskMatch(EditorState& state, std::string_view sample, std::string_view mask,
                   std::string_view text) {
  MatchPositions found;
  if (!FindMaskMatches(state, mask, sample, text, found)) return 0;
  for (std::size_t p = 1; p < found.size(); ++p) {
    if (found.test(p)) return static_cast<int>(p);
  }
  return 0;
}

}  // namespace tarnwick
