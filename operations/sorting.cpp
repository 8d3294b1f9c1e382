#include "operations/sorting.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "state/prompts.h"
#include "state/reasons.h"
#include "selection/listing.h"
#include "selection/ranges.h"

namespace tarnwick {

namespace {

constexpr std::string_view kNilSortStructure = "Nil sort structure";
constexpr std::string_view kUnknownSortMode = "prog logic #4486";
constexpr std::string_view kNotContiguous = " line numbers are not contiguous (combine primary or use subset mode)";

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

// ---- The radix sort of keys ----
//
// Between commands the lines are numbered in ascending order; LineLess is
// then the key order with equal keys kept in place, which a stable radix
// sort gives in a few linear passes over the keys' first bytes. Anything
// else is left to the comparison sort (SortByItems).

// How the keys of a range are read as bytes that order as their characters
// do: their own bytes when every key is stored a byte a character; two bytes
// a character, the high one first, when none needs more (a kept byte as its
// character's value); else the UTF-8 form of each character's value, as
// AppendOrderedKey writes it.
enum class KeyForm : uint8_t { kBytes, kPairs, kValues };

// Two keys compared by their characters' values, as LineLess compares them.
int CompareKeyTexts(TextView a, TextView b) {
  if (a.Width() == 1 && b.Width() == 1) {
    const auto bytes = [](TextView key) { return reinterpret_cast<const unsigned char*>(key.Narrow().data()); };
    return CompareKeys(bytes(a), a.size(), bytes(b), b.size());
  }
  return CompareKeys(a, a.size(), b, b.size());
}

// ---- The prefix sort ----
//
// Each key stands in one item: its form's first kPrefixBytes bytes as one
// number (zero-padded, high byte first, complemented for a descending sort)
// and how many bytes its whole form takes, counted up to one more than
// those. The items are sorted by that number and their position (a stable
// radix sort, see SortByPrefix); then the stretches of
// alike numbers, where keys could still differ, are put in key order by
// comparison (see SortKeys).
struct KeyItem {
  uint64_t prefix;
  uint32_t position;  // in the range before the sort
  uint32_t bytes;     // of the key's form, up to kPrefixBytes + 1
};

// The first bytes of a key's form as one number, high byte first, and how
// many bytes the form takes (up to kPrefixBytes + 1): at once for keys of
// one byte a character and keys of four two-byte characters or more, else
// a character at a time.
KeyItem ItemOf(TextView key, KeyForm form, uint32_t position, bool descending) {
  uint64_t prefix = 0;
  std::size_t bytes = 0;
  if (form == KeyForm::kBytes) {
    bytes = std::min(key.size(), kPrefixBytes + 1);
    const auto* b = reinterpret_cast<const unsigned char*>(key.Narrow().data());
    const std::size_t size = key.size();
    if (size >= kPrefixBytes) {
      std::memcpy(&prefix, b, kPrefixBytes);
      prefix = __builtin_bswap64(prefix);  // the first byte the highest
    } else if (size >= 4) {
      // Its first four bytes and its last four, which overlap where they meet.
      uint32_t head, tail;
      std::memcpy(&head, b, 4);
      std::memcpy(&tail, b + size - 4, 4);
      prefix = uint64_t{__builtin_bswap32(head)} << 32 | uint64_t{__builtin_bswap32(tail)} << (64 - 8 * size);
    } else if (size > 0) {
      prefix = uint64_t{b[0]} << 56 | uint64_t{b[size / 2]} << (56 - 8 * (size / 2)) |
               uint64_t{b[size - 1]} << (64 - 8 * size);
    }
  } else if (form == KeyForm::kPairs && key.Width() == 2 && key.size() >= kPrefixBytes / 2) {
    bytes = std::min(2 * key.size(), kPrefixBytes + 1);
    char16_t units[kPrefixBytes / 2];
    std::memcpy(units, key.Stored().data(), sizeof units);
    for (const char16_t u : units) prefix = (prefix << 16) | u;
  } else {
    // Each character's bytes in the form: two of its value, or its UTF-8
    // form of values (see AppendOrderedKey).
    unsigned char digits[kPrefixBytes + kMaxCharBytes] = {};
    for (std::size_t i = 0; i < key.size() && bytes <= kPrefixBytes; ++i) {
      const Char c = key[i];
      if (form == KeyForm::kPairs) {
        digits[bytes] = static_cast<unsigned char>(c >> 8);
        digits[bytes + 1] = static_cast<unsigned char>(c);
        bytes += 2;
      } else {
        bytes += static_cast<std::size_t>(PutEncoded(c, reinterpret_cast<char*>(digits + bytes), KeptBytes::kAsValues) -
                                          reinterpret_cast<char*>(digits + bytes));
      }
    }
    bytes = std::min(bytes, kPrefixBytes + 1);
    for (std::size_t d = 0; d < kPrefixBytes; ++d) prefix = (prefix << 8) | digits[d];
  }
  // Descending: an ascending sort of the complement puts the greater first.
  return KeyItem{descending ? ~prefix : prefix, position, static_cast<uint32_t>(bytes)};
}

// Sorts the n items at items by prefix and position, with scratch room for
// n items: a stable counting pass for each byte of the prefix, the lowest
// first, over the items in the order of position; a byte every item has
// alike is passed over. The counts of all eight are taken in one pass.
void SortByPrefix(KeyItem* items, KeyItem* scratch, std::size_t n) {
  std::array<std::array<uint32_t, 256>, kPrefixBytes> counts{};
  for (std::size_t k = 0; k < n; ++k) {
    const uint64_t prefix = items[k].prefix;
    for (std::size_t b = 0; b < kPrefixBytes; ++b) ++counts[b][(prefix >> (8 * b)) & 0xFF];
  }
  KeyItem* from = items;
  KeyItem* to = scratch;
  for (std::size_t b = 0; b < kPrefixBytes; ++b) {
    std::array<uint32_t, 256>& count = counts[b];
    if (std::find(count.begin(), count.end(), n) != count.end()) continue;  // all alike
    uint32_t at = 0;
    for (uint32_t& c : count) at += std::exchange(c, at);
    const int shift = static_cast<int>(8 * b);
    for (std::size_t k = 0; k < n; ++k) to[count[(from[k].prefix >> shift) & 0xFF]++] = from[k];
    std::swap(from, to);
  }
  if (from != items) std::copy(from, from + n, items);
}

// The range in key order, equal keys in the order of the range: sorted by
// prefix, then each stretch of alike prefixes whose keys may differ (a key
// longer than its prefix, or keys of different lengths) sorted by
// comparison. Gives the positions before the sort in their new order and,
// when asked, which keys are not empty and equal the next one.
std::vector<uint32_t> SortKeys(const std::vector<TextView>& keys, KeyForm form, bool descending,
                               std::vector<bool>* equalKeys) {
  const std::size_t n = keys.size();
  // Written before they are read: no time spent clearing them first.
  const std::unique_ptr<KeyItem[]> items(new KeyItem[n]), scratch(new KeyItem[n]);
  for (std::size_t k = 0; k < n; ++k) items[k] = ItemOf(keys[k], form, static_cast<uint32_t>(k), descending);
  SortByPrefix(items.get(), scratch.get(), n);
  std::vector<uint32_t> order;
  order.reserve(n);
  for (std::size_t k = 0; k < n; ++k) order.push_back(items[k].position);
  // Keys in different stretches differ. In a stretch left as it was, the
  // keys are whole in their prefix, of one length, so all equal.
  const auto alike = [&](std::size_t a, std::size_t b) { return items[a].prefix == items[b].prefix; };
  for (std::size_t k = 0; k < n;) {
    std::size_t end = k + 1;
    bool differ = items[k].bytes > kPrefixBytes;
    for (; end < n && alike(k, end); ++end) differ = differ || items[end].bytes != items[k].bytes;
    if (end - k > 1 && differ) {
      std::sort(order.begin() + static_cast<std::ptrdiff_t>(k), order.begin() + static_cast<std::ptrdiff_t>(end),
                [&](uint32_t a, uint32_t b) {
                  return KeyOrderLess(CompareKeyTexts(keys[a], keys[b]), descending, static_cast<int32_t>(a),
                                      static_cast<int32_t>(b));
                });
    }
    if (equalKeys != nullptr) {
      for (std::size_t j = k; j + 1 < end; ++j) {
        (*equalKeys)[j] = !keys[order[j]].empty() && (!differ || keys[order[j]] == keys[order[j + 1]]);
      }
    }
    k = end;
  }
  return order;
}

// Puts the references of the range into the given order of their positions.
// The records are let go by their references for the move and taken back at
// once, none lost on the way (nothing in between can fail).
template <typename Iterator>
void PlaceInOrder(Iterator begin, const std::vector<uint32_t>& order) {
  const std::size_t n = order.size();
  const std::unique_ptr<LineRecord*[]> records(new LineRecord*[n]);
  for (std::size_t k = 0; k < n; ++k) records[k] = begin[static_cast<std::ptrdiff_t>(k)].release();
  for (std::size_t k = 0; k < n; ++k) begin[static_cast<std::ptrdiff_t>(k)].reset(records[order[k]]);
}

// The prefix sort of the range, when its lines are numbered in ascending
// order; false, and the range as it was, otherwise. Gives the equal keys
// when asked.
template <typename Iterator>
bool RadixSortKeys(const EditorState& state, Iterator begin, std::size_t n, std::vector<bool>* equalKeys) {
  std::vector<TextView> keys(n);
  int widest = 1;
  // SortKey's view, taken here without a call a line where the key columns
  // are in range, as they are after every command.
  const int start = state.sort.sortKeyStart, length = state.sort.sortKeyLength;
  const bool plain = start >= 1 && length >= 1;
  for (std::size_t k = 0; k < n; ++k) {
    const LineRecord& line = *begin[static_cast<std::ptrdiff_t>(k)];
    if (k > 0 && line.lineNumber <= begin[static_cast<std::ptrdiff_t>(k - 1)]->lineNumber) return false;
    keys[k] = plain ? line.text.View().substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length))
                    : SortKey(state, line);
    widest = std::max(widest, keys[k].Width());
  }
  const KeyForm form = widest == 1 ? KeyForm::kBytes : widest == 2 ? KeyForm::kPairs : KeyForm::kValues;
  const std::vector<uint32_t> order = SortKeys(keys, form, state.sort.sortDescending, equalKeys);
  PlaceInOrder(begin, order);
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
    case SortMode::kLineNumber: return a->lineNumber < b->lineNumber;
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

void SortTable(EditorState& state, int first, int last, std::vector<bool>* equalKeys) {
  if (first < 1) first = 1;
  if (last > state.LineCount()) last = state.LineCount();
  if (equalKeys != nullptr) equalKeys->assign(first <= last ? static_cast<std::size_t>(last - first + 1) : 0, false);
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
  if (byKey && RadixSortKeys(state, begin, n, equalKeys)) return;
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
    SortByItems<unsigned char>(state, begin, n, byKey, [](TextView key, std::vector<unsigned char>& out) {
      AppendOrderedKey(key, false, out);
    });
  }
  if (equalKeys == nullptr) return;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const TextView a = SortKey(state, *begin[static_cast<std::ptrdiff_t>(k)]);
    (*equalKeys)[k] = !a.empty() && a == SortKey(state, *begin[static_cast<std::ptrdiff_t>(k + 1)]);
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
    Tell(state, kNotContiguous);
    NotDone(state, reason::kNotContiguousReason);
    ClearListMarks(state);
    return true;
  }

  state.sort.sortMode = SortMode::kKey;
  // The sort tells which keys equal the next one, from the keys it sorted by.
  std::vector<bool> equalKeys;
  SortTable(state, first, last, row.sort != SortStep::kSortOnly ? &equalKeys : nullptr);
  if (!state.subsetMode) command.modified = true;

  if (row.sort != SortStep::kSortOnly) {
    ClearListMarks(state);
    for (int p = first; p < last; ++p) {
      if (!equalKeys[static_cast<std::size_t>(p - first)]) continue;
      state.lines.Line(p).listMark = true;
      state.lines.Line(p + 1).listMark = true;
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
