#include "operations/sorting.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "state/prompts.h"
#include "selection/listing.h"
#include "selection/ranges.h"

namespace tarnwick {

namespace {

constexpr std::string_view kNilSortStructure = "Nil sort structure";
constexpr std::string_view kUnknownSortMode = "prog logic #4486";
constexpr std::string_view kNotContiguous =
    " line numbers are not contiguous (combine primary or use subset mode)";


bool KnownSortMode(SortMode mode) { return mode == SortMode::kLineNumber || mode == SortMode::kKey; }

// Two keys compared position by position: negative, zero or positive; a key
// that is a prefix of the other is the smaller. A key is anything indexed by
// position whose elements compare as the key's characters do: the
// characters of a view, or units copied out of it (compared unsigned).
template <typename Key>
inline int CompareKeys(const Key& a, std::size_t aLength, const Key& b, std::size_t bLength) {
  const std::size_t common = aLength < bLength ? aLength : bLength;
  for (std::size_t k = 0; k < common; ++k) {
    if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
  }
  if (aLength == bLength) return 0;
  return aLength < bLength ? -1 : 1;
}

// The bytes of a key that compare as its characters do. Keys of one byte
// per character are their own bytes (a kept byte stands above ASCII, in
// byte order, as its value does); when any key of the range has wider
// characters, every key is written as the UTF-8 form of each character's
// value, which orders bytes as the values are ordered.
void AppendOrderedKey(TextView key, bool narrow, std::vector<unsigned char>& out) {
  if (narrow) {
    out.insert(out.end(), key.Narrow().begin(), key.Narrow().end());
    return;
  }
  // Written through a pointer into room for the longest form, then cut to
  // what was written.
  const std::size_t at = out.size();
  out.resize(at + key.size() * kMaxCharBytes);
  char* p = reinterpret_cast<char*>(out.data() + at);
  const auto put = [&p](Char c) { p = PutEncoded(c, p, KeptBytes::kAsValues); };
  if (key.Width() == 2) {
    const char* stored = key.Stored().data();
    for (std::size_t k = 0; k < key.size(); ++k) {
      char16_t c;
      std::memcpy(&c, stored + 2 * k, 2);
      put(c);
    }
  } else {
    for (std::size_t k = 0; k < key.size(); ++k) put(key[k]);
  }
  out.resize(static_cast<std::size_t>(reinterpret_cast<unsigned char*>(p) - out.data()));
}

// Key order once the keys are compared: the direction decides, and equal keys
// keep their previous order in both directions.
inline bool KeyOrderLess(int keyComparison, bool descending, int32_t aNumber, int32_t bNumber) {
  if (keyComparison < 0) return !descending;
  if (keyComparison > 0) return descending;
  return aNumber < bNumber;
}

// One entry of the range being sorted, with its key copied into a flat buffer
// so that the comparisons of a large sort stay within a few cache lines. The
// first eight key bytes, zero-padded, also stand in one number: two keys whose
// numbers differ compare as the numbers do, so most comparisons end there.
constexpr std::size_t kPrefixBytes = 8;

struct SortItem {
  uint64_t keyPrefix;
  uint32_t keyOffset;
  uint16_t keyLength;
  int32_t lineNumber;
  uint32_t position;  // index into the range before the sort
};

// Keys of at most eight bytes on lines numbered in ascending order (as they
// are between commands): LineLess is then the key order with equal keys kept
// in place, which a stable radix sort on the key bytes and length gives in a
// few linear passes. Anything else is left to the comparison sort.
template <typename Iterator>
bool RadixSortShortKeys(const EditorState& state, Iterator begin, std::size_t n) {
  if (state.sort.sortKeyLength > static_cast<int>(kPrefixBytes)) return false;
  struct Item {
    unsigned char digit[kPrefixBytes + 1];  // key bytes zero-padded, then the key length
    uint32_t position;
  };
  std::vector<Item> items(n);
  std::size_t longest = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const LineRecord& line = *begin[static_cast<std::ptrdiff_t>(k)];
    if (k > 0 && line.lineNumber <= begin[static_cast<std::ptrdiff_t>(k - 1)]->lineNumber) return false;
    const TextView key = SortKey(state, line);
    if (key.Width() != 1) return false;
    Item& item = items[k];
    std::memset(item.digit, 0, sizeof item.digit);
    if (!key.empty()) std::memcpy(item.digit, key.Narrow().data(), key.size());  // an empty key may have no data
    item.digit[kPrefixBytes] = static_cast<unsigned char>(key.size());
    item.position = static_cast<uint32_t>(k);
    longest = std::max(longest, key.size());
  }
  // Descending: every digit is complemented, so that an ascending pass puts
  // the greater key first; a shorter key that is a prefix of a longer one
  // then comes after it, as the key order says.
  if (state.sort.sortDescending) {
    for (Item& item : items) {
      for (unsigned char& d : item.digit) d = static_cast<unsigned char>(~d);
    }
  }
  // Least significant digit first: the length, then the key bytes from the
  // last one used to the first. Each pass is a stable counting sort.
  std::vector<Item> other(n);
  std::vector<std::size_t> digits{kPrefixBytes};
  for (std::size_t d = longest; d-- > 0;) digits.push_back(d);
  for (const std::size_t d : digits) {
    std::size_t counts[257] = {};
    for (const Item& item : items) ++counts[item.digit[d] + 1];
    for (int b = 0; b < 256; ++b) counts[b + 1] += counts[b];
    for (const Item& item : items) other[counts[item.digit[d]]++] = item;
    items.swap(other);
  }
  std::vector<RecordRef> sorted(n);
  for (std::size_t k = 0; k < n; ++k) sorted[k] = std::move(begin[static_cast<std::ptrdiff_t>(items[k].position)]);
  std::move(sorted.begin(), sorted.end(), begin);
  return true;
}

// Sorts the range as items carrying what LineLess looks at: each key in the
// units U that AppendKey writes (which compare as the key's characters do)
// and the line number. The first units of each key, zero-padded, also stand
// in one number; the references are then put into the new order.
template <typename U, typename Iterator, typename AppendKey>
void SortByItems(const EditorState& state, Iterator begin, std::size_t n, bool byKey, AppendKey appendKey) {
  constexpr std::size_t kPrefixUnits = kPrefixBytes / sizeof(U);
  std::vector<SortItem> items(n);
  std::vector<U> keys;
  if (byKey) keys.reserve(n * static_cast<std::size_t>(std::clamp(state.sort.sortKeyLength, 0, kLineCapacity)));
  for (std::size_t k = 0; k < n; ++k) {
    const LineRecord& line = *begin[static_cast<std::ptrdiff_t>(k)];
    SortItem& item = items[k];
    item.keyOffset = static_cast<uint32_t>(keys.size());
    item.keyPrefix = 0;
    item.keyLength = 0;
    item.lineNumber = line.lineNumber;
    item.position = static_cast<uint32_t>(k);
    if (byKey) {
      appendKey(SortKey(state, line), keys);
      const std::size_t length = keys.size() - item.keyOffset;
      item.keyLength = static_cast<uint16_t>(length);
      for (std::size_t b = 0; b < kPrefixUnits; ++b) {
        const uint64_t unit = b < length ? keys[item.keyOffset + b] : 0;
        item.keyPrefix = (item.keyPrefix << (8 * sizeof(U))) | unit;
      }
    }
  }
  const U* units = keys.data();
  const bool descending = state.sort.sortDescending;
  std::sort(items.begin(), items.end(), [&](const SortItem& a, const SortItem& b) {
    if (byKey) {
      if (a.keyPrefix != b.keyPrefix) return (a.keyPrefix < b.keyPrefix) != descending;
      const int c = CompareKeys(units + a.keyOffset, a.keyLength, units + b.keyOffset, b.keyLength);
      if (c != 0 || a.lineNumber != b.lineNumber) return KeyOrderLess(c, descending, a.lineNumber, b.lineNumber);
    } else if (a.lineNumber != b.lineNumber) {
      return a.lineNumber < b.lineNumber;
    }
    return a.position < b.position;  // lines LineLess cannot tell apart keep their order
  });

  std::vector<RecordRef> sorted(n);
  for (std::size_t k = 0; k < n; ++k) sorted[k] = std::move(begin[static_cast<std::ptrdiff_t>(items[k].position)]);
  std::move(sorted.begin(), sorted.end(), begin);
}

}  // namespace

TextView SortKey(const EditorState& state, const LineRecord& line) {
  return line.text.Sub(state.sort.sortKeyStart, state.sort.sortKeyLength);
}

bool LineLess(EditorState& state, const LineRecord* a, const LineRecord* b) {
  if (a == nullptr || b == nullptr) TerminatingError(state, kNilSortStructure);
  switch (state.sort.sortMode) {
    case SortMode::kLineNumber:
      return a->lineNumber < b->lineNumber;
    case SortMode::kKey: {
      // Characters compare by value (code point order); keys of one byte a
      // character as their bytes, which order as the values do.
      const TextView ka = SortKey(state, *a), kb = SortKey(state, *b);
      const auto bytes = [](TextView key) { return reinterpret_cast<const unsigned char*>(key.Narrow().data()); };
      const int c = ka.Width() == 1 && kb.Width() == 1 ? CompareKeys(bytes(ka), ka.size(), bytes(kb), kb.size())
                                                       : CompareKeys(ka, ka.size(), kb, kb.size());
      return KeyOrderLess(c, state.sort.sortDescending, a->lineNumber, b->lineNumber);
    }
  }
  TerminatingError(state, kUnknownSortMode);
}

void SortTable(EditorState& state, int first, int last) {
  if (first < 1) first = 1;
  if (last > state.LineCount()) last = state.LineCount();
  if (first >= last) return;
  auto& entries = state.lines.Entries();
  const auto begin = entries.begin() + (first - 1);
  const auto end = entries.begin() + last;
  // The fatal checks of LineLess are made once before sorting, so that no
  // comparison can end the program while references are in flight.
  if (!KnownSortMode(state.sort.sortMode)) TerminatingError(state, kUnknownSortMode);
  if (std::any_of(begin, end, [](const auto& entry) { return entry == nullptr; }))
    TerminatingError(state, kNilSortStructure);
  // LineLess is a total order (ties go by line number), so any correct sort
  // gives the same result. The range is sorted as items carrying what LineLess
  // looks at (key bytes and line number), with an n log n worst case, and the
  // references are then put into the new order; the records never move.
  const std::size_t n = static_cast<std::size_t>(last - first + 1);
  const bool byKey = state.sort.sortMode == SortMode::kKey;
  if (byKey && RadixSortShortKeys(state, begin, n)) return;
  int widest = 1;
  if (byKey) {
    for (std::size_t k = 0; k < n && widest < 4; ++k)
      widest = std::max(widest, SortKey(state, *begin[static_cast<std::ptrdiff_t>(k)]).Width());
  }
  if (widest == 1) {
    SortByItems<unsigned char>(state, begin, n, byKey,
                               [](TextView key, std::vector<unsigned char>& out) { AppendOrderedKey(key, true, out); });
  } else if (widest == 2) {
    // Every character fits in two bytes: the keys are compared as those values.
    SortByItems<char16_t>(state, begin, n, byKey, [](TextView key, std::vector<char16_t>& out) {
      const std::size_t at = out.size();
      out.resize(at + key.size());
      if (key.Width() == 2) {
        if (!key.empty()) std::memcpy(out.data() + at, key.Stored().data(), key.Stored().size());
      } else {
        for (std::size_t k = 0; k < key.size(); ++k) out[at + k] = static_cast<char16_t>(key[k]);
      }
    });
  } else {
    SortByItems<unsigned char>(state, begin, n, byKey,
                               [](TextView key, std::vector<unsigned char>& out) { AppendOrderedKey(key, false, out); });
  }
}

bool SortLines(EditorState& state, const CommandRow& row) {
  CommandRecord& command = state.command;
  const int count = state.LineCount();

  int first = 0, last = 0, selected = 0;
  for (int i = 1; i <= count; ++i) {
    if (!MatchesText(state, i)) continue;
    state.lines.Line(i).listMark = true;
    if (first == 0) first = i;
    last = i;
    ++selected;
  }
  if (selected == 0 || last - first + 1 != selected) {
    state.console.WriteLine(kNotContiguous);
    ClearListMarks(state);
    return true;
  }

  state.sort.sortMode = SortMode::kKey;
  SortTable(state, first, last);
  if (!state.subsetMode) command.modified = true;

  if (row.sort != SortStep::kSortOnly) {
    ClearListMarks(state);
    for (int p = first; p < last; ++p) {
      LineRecord& here = state.lines.Line(p);
      LineRecord& next = state.lines.Line(p + 1);
      const TextView a = SortKey(state, here);
      const TextView b = SortKey(state, next);
      if (!a.empty() && !b.empty() && a == b) {
        here.listMark = true;
        next.listMark = true;
      }
    }
  }
  if (row.sort == SortStep::kListEqualKeys) {
    ListMarkedLines(state);
  } else {
    if (row.sort == SortStep::kMoveEqualKeys) ExchangeMarkedLines(state);
    if (command.echo)
      ListMarkedLines(state);
    else
      ClearListMarks(state);
  }

  // After the listing, so that it shows the numbers the lines had before.
  for (int p = first; p <= last; ++p) state.lines.Line(p).lineNumber = p;
  return true;
}

}  // namespace tarnwick
