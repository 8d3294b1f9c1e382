// The undo history at a glance.
//
//   table in use                       shadow: the table as the last command left it
//   ------------                       ------------------------------------------------
//   position  record                   records[i]  shadow[i] (KeptLine)   store
//      1      #A "apple 12"               #A       off 0, room 8  ----->  |apple 12|
//      2      #B "pear 7"                 #B       off 8, room 6  ----->  |pear 7|
//      3      #C "plum 30"                #C       off 14, room 7 ----->  |plum 30|......|
//                                                                          room to spare
//
// After every command the table is compared with the shadow (CompareAndTake),
// in one of three cases:
//
//   records changed in place   every record where it was: the texts touched
//                              since the last command are compared, the fields
//                              of every line                (TakeChangesInPlace)
//   records reloaded           every record new, every line the same (RES of an
//                              unchanged file): no change   (AdoptReloadedRecords)
//   lines moved, added, gone   records found by their note of their place in
//   or re-datasetted           the shadow (LineRecord::shadowPlace), checked
//                              against its address; datasets and texts
//                              compared as above            (TakeMovedLines)
//
// What differs becomes one change, the way back to the version before: one
// log, written once and read once (TableChange).
//
//   runs         the rebuilt table in order: records taken over from the table
//                in use, by position (a sort keeps no text), and gone lines
//   gone lines   fields and text of each record no longer in the table
//   lines back   position of each line that changed; its old fields if they
//                changed; the characters of its old text between those it
//                shares with its new text at both ends ("apple 12" -> "Apple
//                12" keeps "a"); a save that trims blanks off the new text
//                later (no change to take back) leaves them to be put back
//   dataset bits position and old dataset of each line whose dataset alone
//                changed, four bytes a line (X-commands, PX, DX, SDX)
//
// The shadow is then brought up to date in place, by the changed lines only: a
// new text overwrites the kept one where it fits its room, else it moves to
// the end of the store. Only when the store has no room left for a command's
// moved texts, or far more room than the table needs, is it written afresh
// from the table (PlanShadowStore: the memory policy).
//
// The changes form two stacks:
//
//   undo  [oldest ........... newest] <-- each command's change
//           ^ dropped beyond 200 changes or 64 MB (the bound), before the
//             new change takes its memory
//   redo  [........... next to redo]      emptied by a new change
//
// A new change's log takes over the room of a change that goes to make room
// for it (or, for U and REDO, of the change just read) when that room holds
// it and counts as the same memory: a full history then writes pages it
// holds already instead of having fresh ones faulted in and cleared.
//
// U takes the newest change, rebuilds its version of the table and compares
// again, which gives the change back the other way for REDO (and so on).
// The sanitizer and fuzz builds check after every command that the shadow
// holds the table exactly (ShadowMismatch).
//
// Finding changed texts: a text records that it was touched (TextBase::
// Touched), so that only touched texts are compared. Comparing every text
// instead reads the whole table and the whole shadow after every command:
// on a full table one more one-line change then costs 0.66 ms (3.4 million
// instructions) against 0.09 ms (0.7 million), so the flag stays.
#include "state/undo.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "state/command_codes.h"
#include "state/messages.h"
#include "state/prompts.h"
#include "state/reasons.h"
#include "state/state.h"
#include "text/simd.h"
#include "text/strings.h"

namespace tarnwick {

namespace {

constexpr uint64_t kUnknownVersion = 0;  // versions count from 1

// Each pass over the table compiled on its own: inlined into one function
// they share its registers and spill where they need them most.
#if defined(__GNUC__)
#define TARNWICK_OWN_PASS __attribute__((noinline))
#else
#define TARNWICK_OWN_PASS
#endif

// ---- The memory policy ----
//
// kGrowthRoom: bytes to spare given to a kept text that moves to the end of
// the store because it outgrew its room. A line that grew is likely to grow
// again by a word or a few characters; 16 bytes takes that in place (the
// text's own block grows in steps of 16 characters for the same reason) at
// a sixth of an average line's cost.
constexpr std::size_t kGrowthRoom = 16;
// kAddressShare: a store is made with room for twice the table's texts.
// Only the pages written hold memory, so the second half costs address space
// until texts that outgrew their room move into it, and a table whose texts
// grew (RT's tabs, say) by anything up to double is written afresh into the
// same store. Pages new to the program are dear: on the bench machine 1.6 MB
// of them take 0.8 to 1.4 ms to fault in, twenty times a copy of the table's
// texts into pages it holds already.
constexpr std::size_t kAddressShare = 2;
// kHeadroomShare: a store is written afresh in place only while it keeps an
// eighth of the table's texts to spare, so that each rewrite (one copy of the
// table's texts) is followed by at least an eighth of a table of moved texts
// before the next: at most eight bytes copied for each byte moved.
constexpr std::size_t kHeadroomShare = 8;
// kShrinkShare: a store with more than four times the room it would be made
// with is made anew, so that a table that lost most of its lines or their
// length gives its memory back. Between an eighth and eight times the
// table's texts, a table that shrinks and grows again keeps its store.
constexpr std::size_t kShrinkShare = 4;

struct StorePlan {
  bool rewrite = false;  // write the store afresh from the table
  std::size_t capacity;  // the capacity the store is to have
};

// How the shadow's store takes the texts a command moves to its end
// (appended bytes) when the table's texts come to tableBytes: in place while
// they fit and the store is not oversized; else written afresh, in the same
// store while that keeps its headroom, else in one made with kAddressShare.
StorePlan PlanShadowStore(const KeptLines& store, std::size_t appended, std::size_t tableBytes) {
  const std::size_t made = kAddressShare * tableBytes;
  const bool full = store.Used() + appended > store.Capacity();
  const bool oversized = store.Capacity() > kShrinkShare * made;
  if (!full && !oversized) return {false, store.Capacity()};
  const bool reuse = !oversized && store.Capacity() >= tableBytes + tableBytes / kHeadroomShare;
  return {true, reuse ? store.Capacity() : made};
}

// Bytes a kept text of room bytes moves to the end of the store when it
// becomes a text of size bytes (see KeptLines::Overwrite).
std::size_t MovedBytes(std::size_t size, std::size_t room) { return size > room ? size + kGrowthRoom : 0; }

// ---- Lines and their kept copies ----

std::size_t StoredSize(const LineRecord& line) {
  return static_cast<std::size_t>(line.text.Length()) * static_cast<std::size_t>(line.text.Width());
}

bool SameFields(const KeptLine& kept, const LineRecord& line, int32_t lineNumber) {
  return kept.lineNumber == lineNumber && kept.dataset == line.dataset && kept.sourceIndex == line.sourceIndex;
}

void CopyFieldsInto(KeptLine& kept, const LineRecord& line) {
  kept.lineNumber = line.lineNumber;
  kept.sourceIndex = static_cast<int32_t>(line.sourceIndex);
  kept.dataset = line.dataset;
}

// Whether the line's text differs from kept line k: only a touched text can.
bool TextChanged(const KeptLines& shadow, int k, const LineRecord& line) {
  return line.text.Touched() && shadow.Text(k) != line.text.View();
}

#if defined(TARNWICK_SSE2)
// One bit a byte: the sixteen bytes at a and b are equal.
inline unsigned EqualBytes(const char* a, const char* b) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
}
#endif

#if defined(TARNWICK_SSE2)
// Four blocks of sixteen bytes compared at once, for the long runs of equal
// bytes a changed line mostly is: one test a block of 64 instead of a test
// and a step for each sixteen. e0 to e3: the bytes equal in each block.
struct Equal64 {
  __m128i e0, e1, e2, e3;
  Equal64(const char* a, const char* b)
      : e0(Equal16(a, b)), e1(Equal16(a + 16, b + 16)), e2(Equal16(a + 32, b + 32)), e3(Equal16(a + 48, b + 48)) {}
  static __m128i Equal16(const char* a, const char* b) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
  }
  bool All() const { return _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(e0, e1), _mm_and_si128(e2, e3))) == 0xFFFF; }
  // One bit a byte of the 64, the first byte lowest.
  uint64_t Mask() const {
    const auto bits = [](__m128i e) { return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(e))}; };
    return bits(e0) | bits(e1) << 16 | bits(e2) << 32 | bits(e3) << 48;
  }
};

// Eight bytes as one word, the first byte lowest (x86-64 is little-endian).
inline uint64_t Load8(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}
#endif

// Copies the n bytes of a line's text between buffers that do not overlap,
// without a call while they are few: for texts this short the
// call and the size dispatch of the library's memcpy cost about as much as
// the copy itself, twice a changed line. std::memcpy is the plain version.
// Up to 160 bytes (a whole line of one byte a character) the inline copy,
// thirty-two bytes a step, costs no more than the call; longer copies (wide
// lines) go to memcpy, whose wider moves then pay for its call.
constexpr std::size_t kShortCopy = 160;
inline void CopyShort(char* to, const char* from, std::size_t n) {
  if (n > kShortCopy) {
    std::memcpy(to, from, n);
    return;
  }
  if (n >= 16) {
#if defined(TARNWICK_SSE2)
    const auto move16 = [to, from](std::size_t i) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    };
    // Thirty-two bytes a step, half the steps (and their tests) of sixteen.
    for (std::size_t i = 0; i + 32 < n; i += 32) {
      move16(i);
      move16(i + 16);
    }
    // The last thirty-two bytes (all of them when fewer), overlapping bytes already copied.
    move16(n >= 32 ? n - 32 : 0);
    move16(n - 16);
#else
    std::memcpy(to, from, n);
#endif
    return;
  }
  MoveFewBytes(to, from, n);
}

// Bytes a and b have in common at their start, of the first n.
inline std::size_t CommonStart(const char* a, const char* b, std::size_t n) {
  std::size_t i = 0;
#if defined(TARNWICK_SSE2)
  if (n >= 16) {
    // A first block alone, as most changes begin within it; then blocks of 64.
    const unsigned first = EqualBytes(a, b);
    if (first != 0xFFFFu) return static_cast<std::size_t>(std::countr_one(first));
    for (i = 16; i + 64 <= n; i += 64) {
      const Equal64 block(a + i, b + i);
      if (!block.All()) return i + static_cast<std::size_t>(std::countr_one(block.Mask()));
    }
    for (; i + 16 <= n; i += 16) {
      const unsigned same = EqualBytes(a + i, b + i);
      if (same != 0xFFFFu) return i + static_cast<std::size_t>(std::countr_one(same));
    }
    // The last sixteen, overlapping bytes already found equal.
    const unsigned same = EqualBytes(a + n - 16, b + n - 16);
    return same == 0xFFFFu ? n : n - 16 + static_cast<std::size_t>(std::countr_one(same));
  }
  // Fewer than sixteen: eight at a time, the first differing byte found from the lowest differing bit.
  if (n >= 8) {
    const uint64_t x = Load8(a) ^ Load8(b);
    if (x != 0) return static_cast<std::size_t>(std::countr_zero(x)) / 8;
    const uint64_t y = Load8(a + n - 8) ^ Load8(b + n - 8);
    return y == 0 ? n : n - 8 + static_cast<std::size_t>(std::countr_zero(y)) / 8;
  }
#endif
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// Bytes the n bytes before aEnd and the n before bEnd have in common at their end.
inline std::size_t CommonEnd(const char* aEnd, const char* bEnd, std::size_t n) {
  std::size_t i = 0;
#if defined(TARNWICK_SSE2)
  if (n >= 16) {
    const unsigned last = EqualBytes(aEnd - 16, bEnd - 16) << 16;
    if (last != 0xFFFF0000u) return static_cast<std::size_t>(std::countl_one(last));
    for (i = 16; i + 64 <= n; i += 64) {
      const Equal64 block(aEnd - i - 64, bEnd - i - 64);
      if (!block.All()) return i + static_cast<std::size_t>(std::countl_one(block.Mask()));
    }
    for (; i + 16 <= n; i += 16) {
      const unsigned same = EqualBytes(aEnd - i - 16, bEnd - i - 16) << 16;
      if (same != 0xFFFF0000u) return i + static_cast<std::size_t>(std::countl_one(same));
    }
    // The first sixteen, overlapping bytes already found equal.
    const unsigned same = EqualBytes(aEnd - n, bEnd - n) << 16;
    return same == 0xFFFF0000u ? n : n - 16 + static_cast<std::size_t>(std::countl_one(same));
  }
  if (n >= 8) {
    const uint64_t x = Load8(aEnd - 8) ^ Load8(bEnd - 8);
    if (x != 0) return static_cast<std::size_t>(std::countl_zero(x)) / 8;
    const uint64_t y = Load8(aEnd - n) ^ Load8(bEnd - n);
    return y == 0 ? n : n - 8 + static_cast<std::size_t>(std::countl_zero(y)) / 8;
  }
#endif
  while (i < n && *(aEnd - i - 1) == *(bEnd - i - 1)) ++i;
  return i;
}

// Bytes to characters: the width is 1, 2 or 4, whose halves 0, 1 and 2 are
// the shifts (a shift, not a count of trailing zeros that must allow for 0).
inline int WidthShift(int width) { return width >> 1; }

// FindSharedEnds, inlined where the comparison scans every touched text.
inline SharedEnds EndsShared(TextView old, TextView now) {
  const std::string_view a = old.Stored();
  const std::string_view b = now.Stored();
  const std::size_t shorter = std::min(a.size(), b.size());
  const int shift = WidthShift(old.Width());
  SharedEnds shared;
  shared.start = CommonStart(a.data(), b.data(), shorter) >> shift;
  shared.end = CommonEnd(a.data() + a.size(), b.data() + b.size(), shorter - (shared.start << shift)) >> shift;
  return shared;
}

// How the line's text differs from kept line k: not at all, or in the
// characters between those the two share at their start and at their end
// (none shared when they are stored at different widths).
CompareScratch::Changed TextDifference(const KeptLines& shadow, int k, const LineRecord& line) {
  CompareScratch::Changed found = CompareScratch::Changed::At(k, shadow[k].width);
  if (!line.text.Touched()) return found;
  const TextView old = shadow.Text(k);
  const TextView now = line.text.View();
  if (old.Width() != now.Width()) {
    if (old != now) found.middle = static_cast<int16_t>(old.size());
    return found;
  }
  const SharedEnds shared = EndsShared(old, now);
  if (shared.start == old.size() && old.size() == now.size()) return found;
  found.middle = static_cast<int16_t>(old.size() - shared.start - shared.end);
  found.prefix = static_cast<int16_t>(shared.start);
  found.suffix = static_cast<int16_t>(shared.end);
  found.length = static_cast<int16_t>(now.size());
  return found;
}

// Notes what differs of the line's fields from kept line k's; a dataset
// alone, between primary and hidden, is kept as a dataset bit.
void CompareFields(CompareScratch::Changed& c, const KeptLine& kept, const LineRecord& line, int32_t lineNumber) {
  c.fields = SameFields(kept, line, lineNumber) ? 0 : 1;
  c.datasetOnly = c.fields != 0 && !c.Text() && kept.lineNumber == lineNumber && kept.sourceIndex == line.sourceIndex &&
                  kept.dataset <= 1;
}

// The sizes of a change's log.
struct LogSizes {
  std::size_t runs = 0;
  int gone = 0;
  std::size_t goneBytes = 0;
  std::size_t back = 0;
  std::size_t backBytes = 0;
  std::size_t datasets = 0;

  // A changed shadow line kept as a line given back (see
  // TableChange::LineHeader) or as a dataset bit.
  void Add(const KeptLines& shadow, const CompareScratch::Changed& c) {
    if (c.datasetOnly) {
      ++datasets;
      return;
    }
    const KeptLine& kept = shadow[c.position];
    ++back;
    backBytes += sizeof(TableChange::LineHeader) + (c.fields != 0 ? sizeof(TableChange::LineFields) : 0);
    if (c.Text()) backBytes += static_cast<std::size_t>(c.middle) * kept.width;
  }
  // A shadow line whose record is gone: all of it.
  void AddGone(const KeptLines& shadow, int k) {
    ++gone;
    goneBytes += sizeof(TableChange::LineHeader) + sizeof(TableChange::LineFields) + shadow.Text(k).Stored().size();
  }
};

}  // namespace

SharedEnds FindSharedEnds(TextView old, TextView now) { return EndsShared(old, now); }

void CopyTextBytes(char* to, const char* from, std::size_t n) { CopyShort(to, from, n); }

SharedEnds reference::FindSharedEnds(TextView old, TextView now) {
  const std::size_t shorter = std::min(old.size(), now.size());
  SharedEnds shared;
  while (shared.start < shorter && old[shared.start] == now[shared.start]) ++shared.start;
  while (shared.start + shared.end < shorter && old[old.size() - 1 - shared.end] == now[now.size() - 1 - shared.end]) {
    ++shared.end;
  }
  return shared;
}

// ---- KeptLines ----

uint32_t KeptLines::AppendBytes(std::string_view stored, std::size_t room) {
  const auto offset = static_cast<uint32_t>(bytes_.size());
  bytes_.resize(bytes_.size() + room);
  if (!stored.empty()) std::memcpy(bytes_.data() + offset, stored.data(), stored.size());
  return offset;
}

void KeptLines::Overwrite(KeptLine& kept, const LineRecord& line) {
  const TextView text = line.text.View();
  const std::string_view stored = text.Stored();
  if (stored.size() <= kept.room) {
    CopyShort(bytes_.data() + kept.offset, stored.data(), stored.size());
  } else {
    unused_ += kept.room;
    const std::size_t room = stored.size() + kGrowthRoom;
    kept.offset = AppendBytes(stored, room);
    kept.room = static_cast<uint16_t>(room);
  }
  kept.length = static_cast<int16_t>(text.size());
  kept.width = static_cast<uint8_t>(text.Width());
  CopyFieldsInto(kept, line);
}

void KeptLines::Rewrite(const std::vector<RecordRef>& entries, std::size_t total, std::size_t capacity) {
  if (bytes_.capacity() != capacity) {
    bytes_ = decltype(bytes_)();  // the old store goes before the new one comes
    bytes_.reserve(capacity);
  }
  bytes_.resize(total);
  lines_.resize(entries.size());
  unused_ = 0;
  char* const out = bytes_.data();
  // The sizes and addresses read once: the stores below could reach them as
  // far as the compiler knows, so it would read them again for every line.
  const std::size_t n = entries.size();
  const RecordRef* const records = entries.data();
  KeptLine* const keptLines = lines_.data();
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    LineRecord& line = *records[i];
    const TextView text = line.text.View();
    const std::string_view stored = text.Stored();
    CopyShort(out + at, stored.data(), stored.size());
    KeptLine& kept = keptLines[i];
    kept.offset = static_cast<uint32_t>(at);
    kept.room = static_cast<uint16_t>(stored.size());
    kept.length = static_cast<int16_t>(text.size());
    kept.width = static_cast<uint8_t>(text.Width());
    CopyFieldsInto(kept, line);
    line.text.ClearTouched();
    line.shadowPlace.at = static_cast<uint32_t>(i);
    at += stored.size();
  }
}

namespace {

// ---- The change log ----

using LineHeader = TableChange::LineHeader;

// A change's log.
using ChangeLog = std::vector<char, LargeAllocator<char>>;

// Called with the bytes a change will hold and its log (empty) before they
// are allocated, so that older changes can go first; it may hand the log the
// room of one of them (see TakeRoom).
using BeforeKeeping = std::function<void(std::size_t, ChangeLog&)>;

// Gives the log of a new change of `total` bytes the room of a log no longer
// needed when that room holds them and counts as the same memory: pages a
// process already holds cost nothing to write, where fresh ones are faulted
// in and cleared by the system (on the bench machine the largest part of a
// whole-table change's time once the history is full).
void TakeRoom(ChangeLog& log, ChangeLog& old, std::size_t total) {
  if (!log.empty() || old.capacity() < total || old.capacity() < LargeAllocator<char>::kLeast) return;
  if (LargeAllocator<char>::HeldBytes(old.capacity()) != LargeAllocator<char>::HeldBytes(total)) return;
  old.clear();
  log.swap(old);
}

// Lays out a change: the log gets its exact size at once, then the runs, the
// gone lines, the lines given back and the dataset bits are written each at
// their own place.
class ChangeWriter {
 public:
  ChangeWriter(TableChange& change, const LogSizes& sizes, const BeforeKeeping& beforeKeeping) {
    change.runs = static_cast<int>(sizes.runs);
    change.gone = sizes.gone;
    change.linesBack = static_cast<int>(sizes.back);
    change.datasetsBack = static_cast<int>(sizes.datasets);
    change.goneStart = sizes.runs * sizeof(TableChange::Run);
    change.backStart = change.goneStart + sizes.goneBytes;
    change.datasetsStart = change.backStart + sizes.backBytes;
    const std::size_t total = change.datasetsStart + sizes.datasets * sizeof(TableChange::DatasetBack);
    change.log.clear();
    if (beforeKeeping) beforeKeeping(total, change.log);
    change.log.reserve(total);
    change.log.resize(total);
    runAt_ = change.log.data();
    goneAt_ = runAt_ + change.goneStart;
    backAt_ = runAt_ + change.backStart;
    datasetAt_ = runAt_ + change.datasetsStart;
  }
  void WriteRun(const TableChange::Run& run) {
    std::memcpy(runAt_, &run, sizeof run);
    runAt_ += sizeof run;
  }
  // Shadow line k, whose position in the rebuilt table is k: all of it, or
  // what changed of it.
  void WriteGone(const KeptLines& shadow, int k) {
    const KeptLine& kept = shadow[k];
    // Field by field: a header put together first would be built on the stack and copied.
    Put(goneAt_, offsetof(LineHeader, position), k);
    Put(goneAt_, offsetof(LineHeader, middle), kept.length);
    Put(goneAt_, offsetof(LineHeader, prefix), int16_t{0});
    Put(goneAt_, offsetof(LineHeader, suffix), int16_t{0});
    Put(goneAt_, offsetof(LineHeader, length), int16_t{0});
    Put(goneAt_, offsetof(LineHeader, width), kept.width);
    Put(goneAt_, offsetof(LineHeader, hasFields), uint8_t{1});
    goneAt_ = WriteOldContent(goneAt_ + sizeof(LineHeader), shadow, kept, true, 0, kept.length);
  }
  void WriteChanged(const KeptLines& shadow, const CompareScratch::Changed& c) {
    if (!c.datasetOnly) {
      backAt_ = WriteLine(backAt_, shadow, c);
      return;
    }
    const auto bit = shadow[c.position].dataset != 0 ? TableChange::kDatasetBit : 0u;
    const TableChange::DatasetBack back = static_cast<uint32_t>(c.position) | bit;
    std::memcpy(datasetAt_, &back, sizeof back);
    datasetAt_ += sizeof back;
  }

 private:
  template <typename T>
  static void Put(char* at, std::size_t offset, T value) {
    std::memcpy(at + offset, &value, sizeof value);
  }
  static char* WriteLine(char* at, const KeptLines& shadow, const CompareScratch::Changed& c) {
    // The header as the comparison laid it out (the two bytes after
    // hasFields are the header's padding, never read).
    std::memcpy(at, &c, sizeof(LineHeader));
    const int middle = c.Text() ? c.middle : 0;
    return WriteOldContent(at + sizeof(LineHeader), shadow, shadow[c.position], c.fields != 0, c.prefix, middle);
  }
  // After a line's header: the kept line's fields when they are kept, then
  // the middle characters of its text from the prefix on.
  static char* WriteOldContent(char* at, const KeptLines& shadow, const KeptLine& kept, bool fields, int prefix,
                               int middle) {
    if (fields) {
      const TableChange::LineFields old{kept.lineNumber, kept.sourceIndex, kept.dataset};
      std::memcpy(at, &old, sizeof old);
      at += sizeof old;
    }
    const std::size_t bytes = static_cast<std::size_t>(middle) * kept.width;
    CopyShort(at, shadow.Text(kept).Stored().data() + static_cast<std::size_t>(prefix) * kept.width, bytes);
    return at + bytes;
  }
  char* runAt_;
  char* goneAt_;
  char* backAt_;
  char* datasetAt_;
};

// Reads the kept line at `at` into the line and gives where the next one
// begins. The line holds the text the change was taken against, whose start
// and end the old text shares.
const char* ReadLineInto(const char* at, LineRecord& line) {
  LineHeader header;
  std::memcpy(&header, at, sizeof header);
  at += sizeof header;
  if (header.hasFields) {
    TableChange::LineFields fields;
    std::memcpy(&fields, at, sizeof fields);
    at += sizeof fields;
    line.lineNumber = fields.lineNumber;
    line.sourceIndex = static_cast<decltype(line.sourceIndex)>(fields.sourceIndex);
    line.dataset = fields.dataset;
  }
  line.deleteMark = false;
  line.listMark = false;
  if (header.middle == TableChange::kSameText) return at;
  const TextView kept(at, static_cast<std::size_t>(header.middle), header.width);
  if (header.prefix == 0 && header.suffix == 0) {
    line.text = kept;
  } else {
    Text now(line.text.View());
    // A save since the change was taken may have cut the blanks off its end.
    if (now.Length() < header.length) FitWidth(now, header.length);
    Text old(now.Sub(1, header.prefix));
    old.Append(kept);
    old.Append(now.Sub(now.Length() - header.suffix + 1, header.suffix));
    line.text = old;
  }
  return at + static_cast<std::size_t>(header.middle) * header.width;
}

int PositionAt(const char* at) {
  LineHeader header;
  std::memcpy(&header, at, sizeof header);
  return header.position;
}

// Builds the other version of the table from a change: the runs first, then
// the lines given back. The gone lines' records are made before any record
// moves, so that memory running out leaves the table as it was.
void Rebuild(const TableChange& change, LineTable& table) {
  auto& entries = table.Entries();
  const char* const log = change.log.data();
  if (change.reordered) {
    std::vector<RecordRef> rebuilt;
    rebuilt.reserve(std::max(entries.capacity(), static_cast<std::size_t>(change.count)));
    std::vector<RecordRef> gone;
    gone.reserve(static_cast<std::size_t>(change.gone));
    const char* at = log + change.goneStart;
    for (int k = 0; k < change.gone; ++k) {
      gone.push_back(table.NewRecord());
      at = ReadLineInto(at, *gone.back());
    }
    for (int r = 0; r < change.runs; ++r) {
      TableChange::Run run;
      std::memcpy(&run, log + static_cast<std::size_t>(r) * sizeof run, sizeof run);
      const uint32_t length = run.Length();
      const bool fromGone = run.FromGone();
      for (uint32_t k = 0; k < length; ++k) {
        const std::size_t j = run.from + k;
        RecordRef& line = fromGone ? gone[j] : entries[j];
        if (!fromGone && line->lineNumber == static_cast<int32_t>(j) + 1) {
          line->lineNumber = static_cast<int32_t>(rebuilt.size()) + 1;
        }
        rebuilt.push_back(std::move(line));
      }
    }
    entries.swap(rebuilt);
  }
  const char* back = log + change.backStart;
  for (int k = 0; k < change.linesBack; ++k) {
    back = ReadLineInto(back, *entries[static_cast<std::size_t>(PositionAt(back))]);
  }
  const char* datasets = log + change.datasetsStart;
  for (int k = 0; k < change.datasetsBack; ++k) {
    TableChange::DatasetBack bit;
    std::memcpy(&bit, datasets + static_cast<std::size_t>(k) * sizeof bit, sizeof bit);
    entries[bit & ~TableChange::kDatasetBit]->dataset = (bit & TableChange::kDatasetBit) != 0 ? 1 : 0;
  }
}

// ---- Comparing the table with the shadow ----

bool SameRecordsInPlace(const UndoTrack& track, const std::vector<RecordRef>& entries) {
  if (track.records.size() != entries.size()) return false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (track.records[i] != entries[i].get()) return false;
  }
  return true;
}

// What the scan of lines in place found: the changed lines (written by
// index into room for every line, so that a line costs no check of the
// room) and the sizes of the change.
struct InPlaceScan {
  CompareScratch::Changed* out;
  std::size_t count = 0;
  LogSizes sizes{};
  std::size_t moved = 0;       // bytes the shadow's store takes at its end
  std::size_t tableBytes = 0;  // of the table's texts
};

// What a touched text stored at the same width as its kept line shares with
// it at both ends (as EndsShared), or that it is the same.
struct SameWidthEnds {
  bool differs;
  std::size_t start;  // characters
  std::size_t end;
};
inline SameWidthEnds CompareSameWidth(const char* old, std::size_t oldBytes, const char* now, std::size_t nowBytes,
                                      int width) {
  const std::size_t shorter = std::min(oldBytes, nowBytes);
  const int shift = WidthShift(width);
  const std::size_t start = CommonStart(old, now, shorter) >> shift;
  if (start << shift == oldBytes && oldBytes == nowBytes) return {false, 0, 0};
  return {true, start, CommonEnd(old + oldBytes, now + nowBytes, shorter - (start << shift)) >> shift};
}

// A line touched or given other fields since the last command: notes what
// differs from its kept line, shadow line i (as TextDifference and
// CompareFields), if anything. Worked out in locals and stored once, so
// that the compiler keeps them in registers.
inline void ScanLine(InPlaceScan& scan, const KeptLines& shadow, const KeptLine& kept, std::size_t i, LineRecord& line,
                     std::size_t size, bool fields) {
  bool text = false;
  std::size_t prefix = 0, suffix = 0, length = 0;
  if (line.text.Touched()) {
    if (kept.width == line.text.Width()) {
      const SameWidthEnds ends =
          CompareSameWidth(shadow.Text(kept).Stored().data(), static_cast<std::size_t>(kept.length) * kept.width,
                           line.text.Data(), size, kept.width);
      text = ends.differs;
      prefix = ends.start;
      suffix = ends.end;
      length = text ? static_cast<std::size_t>(line.text.Length()) : 0;
    } else {
      text = shadow.Text(kept) != line.text.View();
    }
    // After the compare, whose loads of the line a byte stored first would
    // make the compiler repeat. A record made since at the address of one
    // released has no place yet; its text is touched (only the history
    // clears that), so it gets it here.
    line.text.ClearTouched();
    line.shadowPlace.at = static_cast<uint32_t>(i);
  }
  if (!text && !fields) return;
  const bool datasetOnly = fields && !text && kept.lineNumber == line.lineNumber &&
                           kept.sourceIndex == line.sourceIndex && kept.dataset <= 1;
  const std::size_t middle = text ? static_cast<std::size_t>(kept.length) - prefix - suffix : 0;
  CompareScratch::Changed& c = scan.out[scan.count++];
  c.position = static_cast<int32_t>(i);
  c.middle = text ? static_cast<int16_t>(middle) : TableChange::kSameText;
  c.prefix = static_cast<int16_t>(prefix);
  c.suffix = static_cast<int16_t>(suffix);
  c.length = static_cast<int16_t>(length);
  c.width = kept.width;
  c.fields = fields ? 1 : 0;
  c.datasetOnly = datasetOnly;
  LogSizes& sizes = scan.sizes;
  if (datasetOnly) {
    ++sizes.datasets;
    return;
  }
  ++sizes.back;
  sizes.backBytes += sizeof(TableChange::LineHeader) + (fields ? sizeof(TableChange::LineFields) : 0);
  if (!text) return;
  sizes.backBytes += middle * kept.width;
  scan.moved += MovedBytes(size, kept.room);
}

// A line's number and source index as one word, each in its own half: the
// two lie next to each other in a kept line and in a record alike, so the
// compiler reads each pair with one load.
template <typename Line>
inline uint64_t NumberAndSource(const Line& line) {
  return uint64_t{static_cast<uint32_t>(line.lineNumber)} | uint64_t{static_cast<uint32_t>(line.sourceIndex)} << 32;
}

// Every record where it was: a line differs in its fields or, when its text
// was touched, in its text. The change keeps the old fields of each and what
// differs of the old text of those whose text changed; the shadow takes the
// new contents in place, of each text from its first character that
// differs. A line neither touched nor given other fields costs a few loads
// and compares.
TARNWICK_OWN_PASS bool TakeChangesInPlace(UndoTrack& track, const std::vector<RecordRef>& entries, TableChange& change,
                                          const BeforeKeeping& beforeKeeping) {
  KeptLines& shadow = track.shadow;
  auto& changed = track.scratch.changed;
  const std::size_t n = entries.size();
  if (changed.size() < n) changed.resize(n);
  InPlaceScan scan{changed.data()};
  const KeptLine* const kept = shadow.Lines().data();
  const RecordRef* const records = entries.data();
  for (std::size_t i = 0; i < n; ++i) {
    LineRecord& line = *records[i];
    const std::size_t size = StoredSize(line);
    scan.tableBytes += size;
    const KeptLine& k = kept[i];
    // One test for the three fields, without a branch each.
    const bool fields = ((NumberAndSource(k) ^ NumberAndSource(line)) | (k.dataset ^ line.dataset)) != 0;
    if (fields || line.text.Touched()) ScanLine(scan, shadow, k, i, line, size, fields);
  }
  change.count = static_cast<int>(n);
  if (scan.count == 0) return false;
  ChangeWriter writer(change, scan.sizes, beforeKeeping);
  const StorePlan plan = PlanShadowStore(shadow, scan.moved, scan.tableBytes);
  if (plan.rewrite) {
    // The shadow is written afresh from the table: the log alone takes the changed lines.
    for (std::size_t k = 0; k < scan.count; ++k) writer.WriteChanged(shadow, scan.out[k]);
    shadow.Rewrite(entries, scan.tableBytes, plan.capacity);
    return true;
  }
  // The kept lines' address read once (the loop writes bytes, which could
  // reach it as far as the compiler knows); they do not move while it runs.
  KeptLine* const keptLines = shadow.Lines().data();
  for (std::size_t k = 0; k < scan.count; ++k) {
    const CompareScratch::Changed& c = scan.out[k];
    writer.WriteChanged(shadow, c);
    const LineRecord& line = *records[static_cast<std::size_t>(c.position)];
    KeptLine& kept = keptLines[static_cast<std::size_t>(c.position)];
    if (!c.Text()) {
      CopyFieldsInto(kept, line);
      continue;
    }
    const std::size_t size = StoredSize(line);
    if (size <= kept.room) {
      // In place, from the first character that differs; when the length and
      // the width stay, the characters after the middle are in place already.
      const auto width = static_cast<std::size_t>(line.text.Width());
      const std::size_t from = static_cast<std::size_t>(c.prefix) * width;
      const bool sameLength = kept.width == width && kept.length == line.text.Length();
      const std::size_t to = sameLength ? size - static_cast<std::size_t>(c.suffix) * width : size;
      if (to > from) CopyShort(shadow.At(kept) + from, line.text.Data() + from, to - from);
      kept.length = static_cast<int16_t>(line.text.Length());
      kept.width = static_cast<uint8_t>(line.text.Width());
      CopyFieldsInto(kept, line);
    } else {
      shadow.Overwrite(kept, line);
    }
  }
  return true;
}

// What the comparison of moved records found.
struct Moves {
  LogSizes sizes;              // of the change (runs counted at the end)
  std::size_t moved = 0;       // bytes the shadow's store takes at its end
  std::size_t tableBytes = 0;  // of the table's texts
};

// Builds the runs of a rebuilt table one line at a time, the run being
// built kept in locals: a sort, whose runs are mostly of one line, costs a
// compare and a store a line (a run's second word is put together as one,
// not field by field). The list is given room for the most runs there can
// be, one a line, unwritten (see RoomVector), and cut to the runs made.
class RunBuilder {
 public:
  RunBuilder(RoomVector<TableChange::Run>& runs, std::size_t lines) : runs_(runs) {
    runs_.resize(lines);
    out_ = runs_.data();
  }
  void Add(bool fromGone, uint32_t from) {
    const uint32_t gone = fromGone ? TableChange::Run::kGoneBit : 0u;
    if (length_ > 0 && gone == gone_ && from == from_ + length_) {
      ++length_;
      return;
    }
    Close();
    from_ = from;
    length_ = 1;
    gone_ = gone;
  }
  // The last run is put with the others, and the list cut to them.
  void Finish() {
    Close();
    runs_.resize(static_cast<std::size_t>(out_ - runs_.data()));
  }

 private:
  void Close() {
    if (length_ > 0) *out_++ = {from_, length_ | gone_};
    length_ = 0;
  }
  RoomVector<TableChange::Run>& runs_;
  TableChange::Run* out_;
  uint32_t from_ = 0;
  uint32_t length_ = 0;
  uint32_t gone_ = 0;  // kGoneBit or none
};

// Where each record of the table came from (scratch.oldPlace) and where
// each record of the shadow went (scratch.newPlace): a record's note of its
// place in the shadow counts when the shadow holds that record there, and a
// record without one is new. Also sums the table's texts and the bytes the
// new ones take at the end of the shadow's store.
void PlaceRecords(UndoTrack& track, const std::vector<RecordRef>& entries, Moves& found) {
  CompareScratch& s = track.scratch;
  const std::size_t n = track.records.size();
  const std::size_t m = entries.size();
  s.newPlace.assign(n, -1);
  s.oldPlace.resize(m);
  int32_t* const newPlace = s.newPlace.data();
  int32_t* const oldPlace = s.oldPlace.data();
  const LineRecord* const* const records = track.records.data();
  const RecordRef* const table = entries.data();
  for (std::size_t j = 0; j < m; ++j) {
    const LineRecord& line = *table[j];
    const uint32_t i = line.shadowPlace.at;
    const std::size_t size = StoredSize(line);
    found.tableBytes += size;
    if (i < n && records[i] == &line) {
      oldPlace[j] = static_cast<int32_t>(i);
      newPlace[i] = static_cast<int32_t>(j);
    } else {
      oldPlace[j] = -1;
      found.moved += MovedBytes(size, 0);
    }
  }
}

// Finds where the records went (PlaceRecords), the runs of the rebuilt table
// and the lines that changed, in the shadow's order. A line that only moved
// (its text not touched, its fields its own but for a number that follows
// its place) costs a few loads and compares.
TARNWICK_OWN_PASS Moves FindMoves(UndoTrack& track, const std::vector<RecordRef>& entries) {
  const KeptLines& shadow = track.shadow;
  CompareScratch& s = track.scratch;
  const int n = shadow.Count();
  Moves found;
  PlaceRecords(track, entries, found);
  s.changed.clear();
  RunBuilder runs(s.runs, static_cast<std::size_t>(n));
  const int32_t* const newPlace = s.newPlace.data();
  const RecordRef* const table = entries.data();
  // The sizes summed in a local, which the compiler keeps in registers: the
  // result's own fields it would load and store again for every line.
  LogSizes sizes = found.sizes;
  std::size_t moved = found.moved;
  for (int i = 0; i < n; ++i) {
    const int j = newPlace[i];
    if (j < 0) {
      runs.Add(true, static_cast<uint32_t>(sizes.gone));
      sizes.AddGone(shadow, i);
      continue;
    }
    runs.Add(false, static_cast<uint32_t>(j));
    const LineRecord& line = *table[j];
    // Renumbering is implied: a line numbered by its position gets its old position back.
    const int32_t rebuiltNumber = line.lineNumber == j + 1 ? i + 1 : line.lineNumber;
    // SameFields(shadow[i], line, rebuiltNumber) as one test, without a branch a field.
    const KeptLine& kept = shadow[i];
    const uint64_t rebuilt = (NumberAndSource(line) & ~uint64_t{0xFFFFFFFFu}) | static_cast<uint32_t>(rebuiltNumber);
    const bool fields = ((NumberAndSource(kept) ^ rebuilt) | (kept.dataset ^ line.dataset)) != 0;
    if (!fields && !line.text.Touched()) continue;
    CompareScratch::Changed c = TextDifference(shadow, i, line);
    CompareFields(c, shadow[i], line, rebuiltNumber);
    if (!c.Text() && c.fields == 0) continue;
    s.changed.push_back(c);
    sizes.Add(shadow, c);
    if (c.Text()) moved += MovedBytes(StoredSize(line), shadow[i].room);
  }
  runs.Finish();
  found.sizes = sizes;
  found.moved = moved;
  found.sizes.runs = s.runs.size();
  return found;
}

// Every record new and every line the same as the shadow's at its place.
bool Reloaded(const UndoTrack& track, const std::vector<RecordRef>& entries, const Moves& found) {
  const KeptLines& shadow = track.shadow;
  if (found.sizes.gone != shadow.Count() || entries.size() != static_cast<std::size_t>(shadow.Count())) return false;
  for (int i = 0; i < shadow.Count(); ++i) {
    const LineRecord& line = *entries[static_cast<std::size_t>(i)];
    if (!SameFields(shadow[i], line, line.lineNumber) || shadow.Text(i) != line.text.View()) return false;
  }
  return true;
}

// The same lines in new records (RES of an unchanged file): no change, the
// shadow's records are the new ones.
void AdoptReloadedRecords(UndoTrack& track, const std::vector<RecordRef>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    track.records[i] = entries[i].get();
    entries[i]->text.ClearTouched();
    entries[i]->shadowPlace.at = static_cast<uint32_t>(i);
  }
}

// The shadow follows the records to their new places; the kept texts stay
// where they are unless they changed, and the new records' texts are added.
TARNWICK_OWN_PASS void FollowMovedRecords(UndoTrack& track, const std::vector<RecordRef>& entries, const Moves& found) {
  KeptLines& shadow = track.shadow;
  CompareScratch& s = track.scratch;
  const std::size_t m = entries.size();
  const StorePlan plan = PlanShadowStore(shadow, found.moved, found.tableBytes);
  if (plan.rewrite) {
    track.records.resize(m);
    for (std::size_t j = 0; j < m; ++j) track.records[j] = entries[j].get();
    shadow.Rewrite(entries, found.tableBytes, plan.capacity);
    return;
  }
  // A sort or a dataset move keeps every record: no pass for gone ones.
  for (int i = 0; found.sizes.gone > 0 && i < shadow.Count(); ++i) {
    if (s.newPlace[static_cast<std::size_t>(i)] < 0) shadow.Release(shadow[i]);
  }
  s.records.resize(m);
  s.lines.resize(m);
  const LineRecord** const records = s.records.data();
  KeptLine* const lines = s.lines.data();
  const int32_t* const oldPlace = s.oldPlace.data();
  const KeptLine* const kept = shadow.Lines().data();
  const RecordRef* const table = entries.data();
  for (std::size_t j = 0; j < m; ++j) {
    LineRecord& line = *table[j];
    records[j] = &line;
    line.shadowPlace.at = static_cast<uint32_t>(j);
    const int i = oldPlace[j];
    if (i < 0) {
      lines[j] = KeptLine{};
      shadow.Overwrite(lines[j], line);
    } else {
      lines[j] = kept[i];
      // A line that only moved keeps its text where it is.
      if (line.text.Touched() && TextChanged(shadow, i, line)) {
        shadow.Overwrite(lines[j], line);
      } else {
        CopyFieldsInto(lines[j], line);
      }
    }
    line.text.ClearTouched();
  }
  track.records.swap(s.records);
  shadow.Lines().swap(s.lines);
}

// Lines came, went or moved: the change rebuilds the old table from the
// records that are still there, in the old order, and the kept lines of
// those that are gone; then the lines that changed get their old contents.
bool TakeMovedLines(UndoTrack& track, const std::vector<RecordRef>& entries, TableChange& change,
                    const BeforeKeeping& beforeKeeping) {
  const Moves found = FindMoves(track, entries);
  if (Reloaded(track, entries, found)) {
    change.count = static_cast<int>(entries.size());
    AdoptReloadedRecords(track, entries);
    return false;
  }
  const KeptLines& shadow = track.shadow;
  const CompareScratch& s = track.scratch;
  change.reordered = true;
  change.count = shadow.Count();
  ChangeWriter writer(change, found.sizes, beforeKeeping);
  for (const TableChange::Run& run : s.runs) writer.WriteRun(run);
  // The count and the places read once: the log's bytes written for each
  // gone line could reach them as far as the compiler knows.
  const int count = found.sizes.gone > 0 ? shadow.Count() : 0;
  const int32_t* const newPlace = s.newPlace.data();
  for (int i = 0; i < count; ++i) {
    if (newPlace[i] < 0) writer.WriteGone(shadow, i);
  }
  for (const auto& c : s.changed) writer.WriteChanged(shadow, c);
  FollowMovedRecords(track, entries, found);
  return true;
}

// Compares the table with the shadow and brings the shadow (and its cursor)
// up to date. Fills in how to get from the table back to the shadow's
// version; gives false when the lines are the same, and the change then
// leaves the table as it is.
bool CompareAndTake(UndoTrack& track, LineTable& table, const CommandRecord& command, TableChange& change,
                    const BeforeKeeping& beforeKeeping = {}) {
  const auto& entries = table.Entries();
  change = TableChange{};
  change.currentLine = track.currentLine;
  change.currentDataset = track.currentDataset;
  track.currentLine = command.currentLine;
  track.currentDataset = command.currentDataset;
  if (SameRecordsInPlace(track, entries)) return TakeChangesInPlace(track, entries, change, beforeKeeping);
  return TakeMovedLines(track, entries, change, beforeKeeping);
}

// ---- The history ----

std::size_t BytesOf(const UndoEntry& entry) { return sizeof(UndoEntry) + entry.back.Bytes(); }

void StartTrack(UndoHistory& history, UndoTrack& track, LineTable& table, const CommandRecord& command) {
  const auto& entries = table.Entries();
  track.records.resize(entries.size());
  std::size_t tableBytes = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    track.records[i] = entries[i].get();
    tableBytes += StoredSize(*entries[i]);
  }
  track.shadow.Clear();
  track.shadow.Rewrite(entries, tableBytes, PlanShadowStore(track.shadow, tableBytes, tableBytes).capacity);
  track.taken = true;
  track.currentLine = command.currentLine;
  track.currentDataset = command.currentDataset;
  track.version = ++history.lastVersion;
}

// Makes room for a new change whose log holds `total` bytes: what could have
// been redone belongs to a past that is no longer there, and beyond the bound
// the oldest changes go, before the new one takes its memory. The log takes
// the room of one that goes when it can (TakeRoom).
void MakeRoomForChange(const UndoHistory& history, UndoTrack& track, std::size_t total, ChangeLog& log) {
  const std::size_t bytes = sizeof(UndoEntry) + LargeAllocator<char>::HeldBytes(total);
  for (UndoEntry& undone : track.redo) {
    track.bytes -= undone.bytes;
    TakeRoom(log, undone.back.log, total);
  }
  track.redo.clear();
  while (!track.undo.empty() &&
         (static_cast<int>(track.undo.size()) >= history.keptChanges || track.bytes + bytes > history.keptBytes)) {
    track.bytes -= track.undo.front().bytes;
    TakeRoom(log, track.undo.front().back.log, total);
    track.undo.pop_front();
  }
}

// Records what the last command changed in the table as one change.
void Record(UndoHistory& history, UndoTrack& track, LineTable& table, const CommandRecord& command,
            TextView commandLine) {
  UndoEntry entry;
  const auto makeRoom = [&](std::size_t total, ChangeLog& log) { MakeRoomForChange(history, track, total, log); };
  if (!CompareAndTake(track, table, command, entry.back, makeRoom)) return;
  entry.commandLine = Squashed(commandLine);
  entry.versionBefore = track.version;
  track.version = ++history.lastVersion;
  entry.versionAfter = track.version;
  entry.bytes = BytesOf(entry);
  track.bytes += entry.bytes;
  track.undo.push_back(std::move(entry));
}

// Takes the newest entry of one stack to the other: rebuilds its version of
// the table and keeps the way back.
template <typename From, typename To>
void ReturnToVersion(EditorState& state, From& from, To& to, uint64_t UndoEntry::*version, const char* done) {
  UndoTrack& track = state.history.track;
  UndoEntry entry = std::move(from.back());
  from.pop_back();
  track.bytes -= entry.bytes;
  CommandRecord& command = state.command;
  Rebuild(entry.back, state.lines);
  command.currentLine = entry.back.currentLine;
  command.currentDataset = entry.back.currentDataset;
  TableChange reverse;
  // The way back has been read: its room may take the way forward.
  const auto reuse = [&](std::size_t total, ChangeLog& log) { TakeRoom(log, entry.back.log, total); };
  CompareAndTake(track, state.lines, command, reverse, reuse);
  entry.back = std::move(reverse);
  entry.bytes = BytesOf(entry);
  track.bytes += entry.bytes;
  track.version = entry.*version;
  command.modified = track.version != track.savedVersion;
  Tell(state, done + entry.commandLine.Str());
  to.push_back(std::move(entry));
}

// Entering subset mode: what the command changed in the full table is
// recorded, then the subset's changes are its own until it is left.
void EnterSubsetTrack(EditorState& state, TextView commandLine) {
  UndoHistory& history = state.history;
  Record(history, history.track, state.parkedTable, state.command, commandLine);
  const bool atSaved = history.track.version == history.track.savedVersion;
  history.parked = std::move(history.track);
  history.track = UndoTrack{};
  StartTrack(history, history.track, state.lines, state.command);
  history.track.savedVersion = atSaved ? history.track.version : kUnknownVersion;
}

// Brings the history up to the lines the command left: subset mode entered
// or left, a save's trimmed blanks, a command that keeps the lines, or a change.
void FollowCommand(EditorState& state, TextView commandLine, const CommandRow* row, FileEvent event) {
  UndoHistory& history = state.history;
  UndoTrack& track = history.track;
  const CommandRecord& command = state.command;
  if (state.subsetMode && !history.parked) {
    EnterSubsetTrack(state, commandLine);
    return;
  }
  if (!state.subsetMode && history.parked) {
    // Leaving it: whatever came back to the full table is one change of it.
    track = std::move(*history.parked);
    history.parked.reset();
    Record(history, track, state.lines, command, commandLine);
  } else if (event == FileEvent::kSaved) {
    // Saving only trims blanks at line ends; that is no change to take back.
    TableChange trimmed;
    CompareAndTake(track, state.lines, command, trimmed);
  } else if (row != nullptr && row->keepsLines) {
    // The lines are as the shadow holds them (the sanitizer and fuzz builds
    // check it); only the cursor may have moved.
    track.currentLine = command.currentLine;
    track.currentDataset = command.currentDataset;
  } else {
    Record(history, track, state.lines, command, commandLine);
  }
  if (event != FileEvent::kNone) track.savedVersion = track.version;
}

std::string TrackMismatch(const UndoTrack& track, const LineTable& table, const std::string& which) {
  const KeptLines& shadow = track.shadow;
  const int n = table.Count();
  if (static_cast<int>(track.records.size()) != n || shadow.Count() != n) {
    return which + ": " + std::to_string(shadow.Count()) + " kept lines for " + std::to_string(n);
  }
  std::size_t rooms = 0;
  for (int i = 0; i < n; ++i) {
    const LineRecord& line = table.Line(i + 1);
    const KeptLine& kept = shadow[i];
    const std::string at = which + " line " + std::to_string(i + 1);
    if (track.records[static_cast<std::size_t>(i)] != &line) return at + ": another record";
    if (line.shadowPlace.at != static_cast<uint32_t>(i)) return at + ": its place";
    if (!SameFields(kept, line, line.lineNumber)) return at + ": fields";
    const std::size_t stored = static_cast<std::size_t>(kept.length) * kept.width;
    if (kept.room < stored || std::size_t{kept.offset} + kept.room > shadow.Used()) return at + ": room";
    if (shadow.Text(i) != line.text.View()) return at + ": text [" + shadow.Text(i).Str() + "]";
    rooms += kept.room;
  }
  if (rooms + shadow.Unused() != shadow.Used()) return which + ": unused bytes miscounted";
  return {};
}

}  // namespace

std::string ShadowMismatch(const EditorState& state) {
  const UndoHistory& history = state.history;
  if (!history.track.taken) return {};
  std::string found = TrackMismatch(history.track, state.lines, "table in use");
  if (found.empty() && history.parked) found = TrackMismatch(*history.parked, state.parkedTable, "parked table");
  return found;
}

void ResetHistory(UndoHistory& history) {
  history.track = UndoTrack{};
  history.parked.reset();
  history.fileEvent = FileEvent::kNone;
}

void BeginCommandHistory(EditorState& state, const CommandRow* row) {
  UndoHistory& history = state.history;
  if (history.track.taken || row == nullptr || row->keepsLines) return;
  StartTrack(history, history.track, state.lines, state.command);
  // A new file was never loaded: no version of it is saved.
  history.track.savedVersion = state.command.modified ? kUnknownVersion : history.track.version;
}

void EndCommandHistory(EditorState& state, TextView commandLine, const CommandRow* row) {
  UndoHistory& history = state.history;
  const FileEvent event = std::exchange(history.fileEvent, FileEvent::kNone);
  if (!history.track.taken) return;
  FollowCommand(state, commandLine, row, event);
#ifdef TARNWICK_CHECK_HISTORY
  const std::string mismatch = ShadowMismatch(state);
  if (!mismatch.empty()) {
    std::fprintf(stderr, "tarnwick: the undo shadow differs from its table after \"%s\": %s\n",
                 commandLine.Str().c_str(), mismatch.c_str());
    std::abort();
  }
#endif
}

void NoteSaved(UndoHistory& history) { history.fileEvent = FileEvent::kSaved; }
void NoteRestored(UndoHistory& history) { history.fileEvent = FileEvent::kRestored; }

bool UndoChange(EditorState& state, const CommandRow&) {
  UndoTrack& track = state.history.track;
  if (track.undo.empty()) {
    Tell(state, kNothingToUndo);
    NotDone(state, std::string_view(kNothingToUndo).substr(1));  // the report is the reason, its blank aside
    return true;
  }
  ReturnToVersion(state, track.undo, track.redo, &UndoEntry::versionBefore, kUndone);
  return true;
}

bool RedoChange(EditorState& state, const CommandRow&) {
  UndoTrack& track = state.history.track;
  if (track.redo.empty()) {
    Tell(state, kNothingToRedo);
    NotDone(state, std::string_view(kNothingToRedo).substr(1));
    return true;
  }
  ReturnToVersion(state, track.redo, track.undo, &UndoEntry::versionAfter, kRedone);
  return true;
}

}  // namespace tarnwick
