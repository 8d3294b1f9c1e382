#include "platform/files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/simd.h"

namespace tarnwick {

namespace {
constexpr int kEndMark = 26;

// CR, LF and the end mark are all below 32, so one comparison passes almost
// every ordinary character.
inline bool IsLineStop(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 32 && (u == '\r' || u == '\n' || u == kEndMark);
}

}  // namespace

// Sixteen bytes at a time are compared with the three stops at once where
// the processor allows (once a block shows a byte below 32), thirty-two
// where it has AVX2, eight at a time elsewhere (passing over words in which
// no byte is below 32). Checked against reference::SkipOrdinary
// (platform/files_reference.h).
#if defined(TARNWICK_SSE2)
#if defined(TARNWICK_AVX2)
namespace {

// The bytes of v that are CR, LF or the end mark, as bits.
__attribute__((target("avx2"))) inline unsigned StopBits(__m256i v) {
  const __m256i stops = _mm256_or_si256(
      _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')), _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))),
      _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(kEndMark))));
  return static_cast<unsigned>(_mm256_movemask_epi8(stops));
}

// SkipOrdinary over at least thirty-two bytes: thirty-two at a time, and
// the last fewer than thirty-two as the thirty-two that end at limit, the
// bits of the bytes before p dropped.
__attribute__((target("avx2"))) const char* SkipOrdinaryWide(const char* p, const char* limit) {
  const __m256i blank = _mm256_set1_epi8(32);
  for (; limit - p >= 32; p += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    // Most blocks hold no byte below 32 at all: 32 less each byte, never
    // below 0, is 0 for all of them.
    const __m256i below = _mm256_subs_epu8(blank, v);
    if (_mm256_testz_si256(below, below)) continue;
    if (const unsigned bits = StopBits(v)) return p + __builtin_ctz(bits);
  }
  if (p == limit) return limit;
  const unsigned bits =
      StopBits(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(limit - 32))) >> (32 - (limit - p));
  return bits != 0 ? p + __builtin_ctz(bits) : limit;
}

}  // namespace
#endif

const char* SkipOrdinary(const char* p, const char* limit) {
#if defined(TARNWICK_AVX2)
  if (limit - p >= 32 && TARNWICK_HAS_AVX2()) return SkipOrdinaryWide(p, limit);
#endif
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i mark = _mm_set1_epi8(static_cast<char>(kEndMark));
  const __m128i blank = _mm_set1_epi8(32);
  while (limit - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Most blocks hold no byte below 32 at all, which one comparison shows.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, blank), v)) == 0xFFFF) {
      p += 16;
      continue;
    }
    const __m128i stops =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, mark));
    const int bits = _mm_movemask_epi8(stops);
    if (bits != 0) return p + __builtin_ctz(static_cast<unsigned>(bits));
    p += 16;
  }
  for (; p < limit; ++p) {
    if (IsLineStop(*p)) return p;
  }
  return limit;
}
#else
const char* SkipOrdinary(const char* p, const char* limit) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  for (;;) {
    while (limit - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if (((word - kOnes * 32) & ~word & kHigh) != 0) break;
      p += 8;
    }
    // Look at the word that holds a control character (a tab, say) byte by byte.
    const char* end = limit - p >= 8 ? p + 8 : limit;
    for (; p < end; ++p) {
      if (IsLineStop(*p)) return p;
    }
    if (p == limit) return p;
  }
}
#endif

namespace {

// Stores the characters of a line's bytes, cut to the text's capacity;
// gives whether the cut took characters away.
bool KeepLine(TextBase& text, std::string_view bytes, Charset charset) {
  return AssignDecoded(text, bytes, charset) < bytes.size();
}

}  // namespace

int InputFile::Open(const std::string& name) {
  Close();
  sawLineEnd_ = sawOtherLineEnd_ = false;
  pos_ = end_ = 0;
  error_ = 0;
  linesRead_ = linesEnded_ = cutLines_ = firstCutLine_ = endMarkLine_ = 0;
  afterMark_ = -1;
  name_ = name;
  info_ = FileInfo{};
  // Not filled with zeros first: only what a read brings is ever looked at.
  if (buffer_ == nullptr) buffer_.reset(new char[kBlockSize]);
  FileSystem::Handle handle = -1;
  if (const int error = files_.Open(name, OpenMode::kRead, 0, handle)) return error;
  FileInfo info;
  int error = files_.StatOpen(handle, info);
  if (error == 0 && info.kind == FileKind::kDirectory) error = EISDIR;
  // A FIFO or socket may wait for ever and a device such as /dev/zero never
  // ends: they are refused like a file that is not there.
  if (error == 0 && (info.kind == FileKind::kFifo || info.kind == FileKind::kSocket)) error = EINVAL;
  if (error == 0 && (info.kind == FileKind::kCharDevice || info.kind == FileKind::kBlockDevice)) {
    FileInfo null;
    const bool isNull = info.kind == FileKind::kCharDevice && files_.Stat("/dev/null", null) == 0 &&
                        null.kind == FileKind::kCharDevice && null.specialDevice == info.specialDevice;
    if (!isNull) error = EINVAL;
  }
  if (error != 0) {
    files_.Close(handle);
    return error;
  }
  handle_ = handle;
  open_ = true;
  info_ = info;
  return 0;
}

void InputFile::Close() {
  if (open_) files_.Close(handle_);
  open_ = false;
  handle_ = -1;
}

// Lines are cut out of a block of the file at a time.
bool InputFile::Fill() {
  if (pos_ < end_) return true;
  if (!open_) return false;
  std::size_t got = 0;
  const int error = files_.Read(handle_, buffer_.get(), kBlockSize, got);
  if (error != 0) error_ = error;
  end_ = got;
  pos_ = 0;
  return end_ > 0;
}

int InputFile::Peek() { return Fill() ? static_cast<unsigned char>(buffer_[pos_]) : EOF; }

bool InputFile::AtEnd() {
  const int c = Peek();
  if (c == kEndMark && endMarkLine_ == 0) endMarkLine_ = linesEnded_ + 1;
  return c == EOF || c == kEndMark;
}

long long InputFile::BytesAfterEndMark() {
  if (afterMark_ >= 0) return afterMark_;
  if (!AtEnd() || Peek() != kEndMark) return 0;
  ++pos_;  // the mark itself
  long long count = 0;
  while (Fill()) {
    count += static_cast<long long>(end_ - pos_);
    pos_ = end_;
  }
  afterMark_ = count;
  return count;
}

int InputFile::ReadLine(TextBase& text, Charset charset) {
  text.Clear();
  if (!open_) return EBADF;
  ++linesRead_;
  const int capacity = static_cast<int>(MaxBytesFor(text.Capacity(), charset));
  if (pos_ < end_) {
    // The usual line: it and the byte after its CR or LF lie in this block.
    // It is read where it stands, as ReadAcrossBlocks would read it.
    const char* begin = buffer_.get() + pos_;
    const char* limit = buffer_.get() + end_;
    const char* stop = SkipOrdinary(begin, limit);
    if (limit - stop >= 2 && *stop != static_cast<char>(kEndMark)) {
      const int run = static_cast<int>(stop - begin);
      bool cut = run > capacity;
      pos_ += static_cast<std::size_t>(run) + 1;
      sawLineEnd_ = true;
      ++linesEnded_;
      if (*stop == '\r' && stop[1] == '\n') {
        ++pos_;
      } else {
        sawOtherLineEnd_ = true;
      }
      if (KeepLine(text, std::string_view(begin, static_cast<std::size_t>(cut ? capacity : run)), charset)) cut = true;
      if (cut && cutLines_++ == 0) firstCutLine_ = linesRead_;
      return error_;
    }
  }
  return ReadAcrossBlocks(text, charset, capacity);
}

int InputFile::ReadAcrossBlocks(TextBase& text, Charset charset, int capacity) {
  // A line of 160 characters takes up to 4 bytes a character in UTF-8.
  char kept[kMaxText * kMaxCharBytes];
  int count = 0;
  bool cut = false;
  bool inPlace = false;  // the whole line lies in the buffer and is taken from there
  std::string_view bytes;
  while (Fill()) {
    // Take the ordinary characters up to the next line end or end mark.
    const char* begin = buffer_.get() + pos_;
    const char* limit = buffer_.get() + end_;
    const char* stop = SkipOrdinary(begin, limit);
    const int run = static_cast<int>(stop - begin);
    const int take = run < capacity - count ? run : capacity - count;
    if (take < run) cut = true;
    if (count == 0 && stop != limit) {
      // The usual line: it ends in this block and is read where it stands.
      bytes = std::string_view(begin, static_cast<std::size_t>(take));
      inPlace = true;
    } else if (take > 0) {
      std::memcpy(kept + count, begin, static_cast<std::size_t>(take));
      count += take;
    }
    pos_ += static_cast<std::size_t>(run);
    if (stop == limit) continue;  // the line goes on in the next block
    if (*stop == static_cast<char>(kEndMark)) {
      if (endMarkLine_ == 0) endMarkLine_ = linesEnded_ + 1;
      break;  // the mark stays and keeps ending the input
    }
    ++pos_;
    sawLineEnd_ = true;
    ++linesEnded_;
    if (*stop == '\r' && pos_ < end_ && buffer_[pos_] == '\n') {
      ++pos_;
    } else if (*stop == '\r' && pos_ == end_ && inPlace) {
      // The line feed may stand in the next block, which replaces this
      // one: the line's characters are taken out first.
      if (KeepLine(text, bytes, charset)) cut = true;
      inPlace = false;
      bytes = {};
      if (Peek() == '\n') {
        ++pos_;
      } else {
        sawOtherLineEnd_ = true;
      }
      if (cut && cutLines_++ == 0) firstCutLine_ = linesRead_;
      return error_;
    } else if (*stop == '\r' && Peek() == '\n') {
      ++pos_;
    } else {
      sawOtherLineEnd_ = true;
    }
    break;
  }
  if (!inPlace) bytes = std::string_view(kept, static_cast<std::size_t>(count));
  if (KeepLine(text, bytes, charset)) cut = true;
  if (cut && cutLines_++ == 0) firstCutLine_ = linesRead_;
  return error_;
}

bool FileExists(FileSystem& files, const std::string& name) {
  FileInfo info;
  return files.Stat(name, info) == 0;
}

bool IsDirectory(FileSystem& files, const std::string& name) {
  FileInfo info;
  return files.Stat(name, info) == 0 && info.kind == FileKind::kDirectory;
}

bool CanOpenForReading(FileSystem& files, const std::string& name) {
  InputFile file(files);
  return file.Open(name) == 0;
}

std::string ProgramFile(const std::string& startedAs) {
  char buffer[4096];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length > 0) return std::string(buffer, static_cast<std::size_t>(length));
  if (startedAs.find('/') == std::string::npos) return "";
  char* resolved = ::realpath(startedAs.c_str(), nullptr);
  if (resolved == nullptr) return "";
  std::string file(resolved);
  std::free(resolved);
  return file;
}

}  // namespace tarnwick
