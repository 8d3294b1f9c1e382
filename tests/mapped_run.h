// Mapped runs: an editing session on ASCII text in a single-byte locale,
// and the same session with every letter of the file and of the typed texts
// replaced one-to-one by a letter of another script, in a UTF-8 locale.
// Columns count characters in both, so the second run must show and save
// exactly what the first does under the same map. Shared by the property
// test (tests/mapped_run_test.cpp) and the fuzz target.
//
// A listed line ends under the ruler's last cell, and a text typed under it
// lands on the characters shown in the cells it was typed in. Where the map
// gives letters of one cell (Cyrillic, Deseret, kept bytes) that is the
// same in both runs. Where it gives wide ones (CJK, emoji) a listed line's
// fill is shorter, which the comparison allows for, and a text typed under
// a listed line covers other characters: those runs give O, A, II and MT a
// column number, which places the text by characters, and type no other
// command that places a text where it was typed.
//
// The map keeps case and order: A-Z and a-z go to two runs of one script,
// the capitals below the small letters as in ASCII. Digits, blanks and the
// ASCII punctuation below 'A' stay; they sort below every mapped letter as
// they sort below every ASCII one. The punctuation between and after the
// ASCII letters ([ \ ] ^ _ ` { | } ~) would sort differently against mapped
// letters: a mapped run that sorts holds none of it. The letters of command words,
// masks, sort directions and escapes (&&Tab) are the command language and
// stay as they are.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "editor/command_table.h"
#include "editor/dispatcher.h"
#include "editor/run_program.h"
#include "platform/memory_console.h"
#include "platform/memory_files.h"
#include "selection/arguments.h"
#include "selection/numeric_arguments.h"
#include "state/state.h"
#include "text/cells.h"
#include "text/strings.h"
#include "text/text.h"

namespace tarnwick::mapped {

// The scripts the letters are mapped to.
enum class Script : uint8_t {
  kCyrillic,         // two bytes a letter; cased, so masks work as on ASCII
  kDeseret,          // four bytes a letter; cased
  kCjk,              // three bytes; letters without case
  kEmoji,            // four bytes; no letters at all to the locale
  kKeptBytes,        // bytes that are no UTF-8, kept one column each
  kCyrillicKept,     // capitals Cyrillic, small letters kept bytes: both in one line
  kCyrillicDeseret,  // capitals Cyrillic, small letters Deseret; cased
};
constexpr int kScriptCount = 7;

inline const char* ScriptName(Script s) {
  switch (s) {
    case Script::kCyrillic: return "Cyrillic";
    case Script::kDeseret: return "Deseret";
    case Script::kCjk: return "CJK";
    case Script::kEmoji: return "emoji";
    case Script::kKeptBytes: return "kept bytes";
    case Script::kCyrillicKept: return "Cyrillic and kept bytes";
    case Script::kCyrillicDeseret: return "Cyrillic and Deseret";
  }
  return "?";
}

inline bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// ASCII characters whose place among mapped letters differs from their place
// among ASCII letters: the punctuation between and after the letters, and
// DEL, which sorts above every ASCII letter but below every mapped one.
inline bool SortsAmongLetters(unsigned char c) { return (c >= '[' && c <= '`') || (c >= '{' && c <= '~') || c == 0x7F; }

struct LetterMap {
  Script script = Script::kCyrillic;

  // The character an ASCII letter becomes.
  Char Map(unsigned char c) const {
    const bool upper = c <= 'Z';
    const Char i = upper ? c - 'A' : c - 'a';
    switch (script) {
      case Script::kCyrillic: return (upper ? 0x410 : 0x430) + i;
      case Script::kDeseret: return (upper ? 0x10400 : 0x10428) + i;
      case Script::kCjk: return (upper ? 0x4E00 : 0x4E20) + i;
      case Script::kEmoji: return (upper ? 0x1F600 : 0x1F620) + i;
      case Script::kKeptBytes: return kByteEscape + (upper ? 0x80 : 0xA0) + i;  // lone continuation bytes
      case Script::kCyrillicKept: return upper ? 0x410 + i : kByteEscape + 0xA0 + i;
      case Script::kCyrillicDeseret: return upper ? 0x410 + i : 0x10428 + i;
    }
    return c;
  }
  // Mask classes (upper, lower, letter) hold the mapped letters as they do
  // the ASCII ones.
  bool WithMasks() const {
    return script == Script::kCyrillic || script == Script::kDeseret || script == Script::kCyrillicDeseret;
  }
  // Every mapped letter takes one cell of the screen, as an ASCII one does.
  bool OneCell() const { return script != Script::kCjk && script != Script::kEmoji; }
  // The locale counts the mapped letters as letters (the one-word search).
  bool AreLetters() const {
    return script == Script::kCyrillic || script == Script::kDeseret || script == Script::kCjk ||
           script == Script::kCyrillicDeseret;
  }

  // The bytes of text with every ASCII letter mapped.
  std::string Mapped(std::string_view text) const {
    std::string out;
    for (const char c : text) {
      if (IsAsciiLetter(static_cast<unsigned char>(c)))
        AppendEncoded(Map(static_cast<unsigned char>(c)), out);
      else
        out.push_back(c);
    }
    return out;
  }
};

// One typed line in pieces: the mapped ones are the user's texts.
struct Piece {
  std::string text;
  bool mapped = false;
};
using TypedLine = std::vector<Piece>;

inline std::string ByteLine(const TypedLine& line) {
  std::string out;
  for (const Piece& p : line) out += p.text;
  return out;
}

inline std::string MappedLine(const TypedLine& line, const LetterMap& map) {
  std::string out;
  for (const Piece& p : line) out += p.mapped ? map.Mapped(p.text) : p.text;
  return out;
}

// What a session left: the screen, the message window, the file, the status.
struct SessionResult {
  std::string output;
  std::string messages;
  std::string file;
  bool fileExists = false;
  int status = 0;
};

class CharsetConsole : public MemoryConsole {
 public:
  explicit CharsetConsole(bool utf8) : utf8_(utf8) {}
  bool Utf8() const override { return utf8_; }

 private:
  bool utf8_;
};

constexpr const char* kFileName = "in.txt";

// The whole program on in.txt (absent when file is null) with the typed
// lines, and the help file when one is given.
inline SessionResult RunSession(bool utf8, const std::string* file, const std::vector<std::string>& typed,
                                const std::string* help = nullptr) {
  CharsetConsole console(utf8);
  MemoryFileSystem files;
  if (file != nullptr) files.SetFile(kFileName, *file);
  if (help != nullptr) files.SetFile("tarnwick.hlp", *help);
  console.lines.assign(typed.begin(), typed.end());
  SessionResult result;
  result.status = RunProgram(console, files, {kFileName}, "/mapped/tarnwick");
  result.output = std::move(console.output);
  result.messages = std::move(console.messages);
  result.fileExists = files.Exists(kFileName);
  if (result.fileExists) result.file = files.Content(kFileName);
  return result;
}

// The characters of bytes as the UTF-8 run writes them: valid sequences as
// their values, every other byte kept.
inline std::u32string DecodeUtf8(std::string_view bytes) {
  std::u32string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const auto cont = [&](std::size_t k) {
      return i + k < bytes.size() && (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
    };
    const auto low = [&](std::size_t k) { return static_cast<Char>(static_cast<unsigned char>(bytes[i + k]) & 0x3F); };
    if (b < 0x80) {
      out.push_back(b);
      ++i;
    } else if (b >= 0xC2 && b <= 0xDF && cont(1)) {
      out.push_back(((b & 0x1F) << 6) | low(1));
      i += 2;
    } else if (b >= 0xE0 && b <= 0xEF && cont(1) && cont(2)) {
      out.push_back(((b & 0x0F) << 12) | (low(1) << 6) | low(2));
      i += 3;
    } else if (b >= 0xF0 && b <= 0xF4 && cont(1) && cont(2) && cont(3)) {
      out.push_back(((b & 0x07) << 18) | (low(1) << 12) | (low(2) << 6) | low(3));
      i += 4;
    } else {
      out.push_back(ByteChar(b));
      ++i;
    }
  }
  return out;
}

// What LH shows for a tab and a carriage return: bytes 172 and 187 in a
// single-byte locale, U+00AC and U+00BB in UTF-8.
inline Char SignInUtf8(unsigned char b) { return b == 0xAC ? Char{0xAC} : b == 0xBB ? Char{0xBB} : ByteChar(b); }

inline std::string Shown(std::u32string_view s) {
  std::string out;
  for (const Char c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, "<%X>", static_cast<unsigned>(c));
      out += hex;
    }
  }
  return out;
}

inline std::string ShownBytes(std::string_view s) {
  std::u32string chars;
  for (const char c : s) chars.push_back(static_cast<unsigned char>(c));
  return Shown(chars);
}

// The column ruler under a listing: six blanks, then digits and dots.
inline bool IsRulerLine(std::string_view line) {
  if (line.size() < 7 || line.substr(0, 6) != "      ") return false;
  return line.find_first_not_of("0123456789.", 6) == std::string_view::npos;
}

// A line of the byte run as a listing shows it: the number field, a blank,
// the 70 columns (fewer characters when tabs take more than a cell).
inline bool IsListingLine(std::string_view line) {
  if (line.size() < 7 || line.size() > 76 || line[5] != ' ') return false;
  bool digit = false;
  for (std::size_t k = 0; k < 5; ++k) {
    const char c = line[k];
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c != ' ' || digit)
      return false;  // blanks, then digits
  }
  return digit;
}

// The character a byte of the byte run's screen stands for in the UTF-8 run
// where it is a letter of the user's text or a sign of LH.
inline Char MappedChar(const LetterMap& map, unsigned char b) {
  return IsAsciiLetter(b) ? map.Map(b) : b < 0x80 ? Char{b} : SignInUtf8(b);
}

// The fill after shown characters that take the given cells, as the listing
// writes it (see selection/listing.cpp).
inline std::size_t FillAfter(int cells, Char fill, Charset charset) {
  if (cells >= 70) return 0;
  const int width = fill == '\t' ? 1 : CharWidth(fill, charset);
  return static_cast<std::size_t>((70 - cells) / (width < 1 ? 1 : width));
}

// "" when the UTF-8 listing line is the byte run's under the map, else what
// differs. The fill ends each line under the ruler's last cell, so where the
// map gives wide letters (or moves a tab's stop) it is shorter: the byte
// line is split into its shown characters and its fill (a run of one
// character at its end, of the length the shown characters leave), and the
// UTF-8 line must be the mapped characters and the mapped fill they leave.
inline std::string CompareListedLine(const LetterMap& map, std::string_view byteLine, std::string_view utf8Line) {
  const std::u32string got = DecodeUtf8(utf8Line);
  const std::string_view text = byteLine.substr(6);
  std::size_t run = 0;
  while (run < text.size() && text[text.size() - 1 - run] == text.back()) ++run;
  std::u32string expected;
  for (std::size_t k = 0; k <= run; ++k) {
    const std::string_view shown = text.substr(0, text.size() - k);
    if (FillAfter(CellsTaken(shown, 6, Charset::kBytes), static_cast<unsigned char>(text.back()), Charset::kBytes) !=
        k) {
      continue;
    }
    expected.clear();
    for (std::size_t j = 0; j < 6; ++j) expected.push_back(static_cast<unsigned char>(byteLine[j]));
    for (const char c : shown) expected.push_back(MappedChar(map, static_cast<unsigned char>(c)));
    const int cells = CellsTaken(TextView(expected).substr(6), 6, Charset::kUtf8);
    const Char fill = MappedChar(map, static_cast<unsigned char>(text.back()));
    if (k > 0) expected.append(FillAfter(cells, fill, Charset::kUtf8), fill);
    if (got == expected) return "";
  }
  return "expected " + Shown(expected) + "\n     got " + Shown(got);
}

// "" when the UTF-8 output line (not a listed one) is the byte run's line
// under the map, else what differs. Each character is the byte run's own or
// its mapped letter (commands and messages keep their ASCII letters).
inline std::string CompareLine(const LetterMap& map, std::string_view byteLine, std::string_view utf8Line) {
  const std::u32string got = DecodeUtf8(utf8Line);
  std::u32string expected;
  bool fits = got.size() == byteLine.size();
  for (std::size_t k = 0; k < byteLine.size(); ++k) {
    const auto b = static_cast<unsigned char>(byteLine[k]);
    const Char mapped = MappedChar(map, b);
    expected.push_back(k < got.size() && got[k] == b ? Char{b} : mapped);
    if (fits && got[k] != expected.back()) fits = false;
  }
  if (fits) return "";
  return "expected " + Shown(expected) + "\n     got " + Shown(got);
}

inline std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// "" when the UTF-8 run equals the byte run under the map: every screen
// line and message line, the status, and the file exactly, every letter
// mapped.
inline std::string CompareRuns(const LetterMap& map, const SessionResult& bytes, const SessionResult& utf8) {
  const std::vector<std::string_view> a = SplitLines(bytes.output);
  const std::vector<std::string_view> b = SplitLines(utf8.output);
  // The listed lines: those in the listing form right above a ruler.
  std::vector<bool> listed(a.size(), false);
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (!IsRulerLine(a[k])) continue;
    for (std::size_t j = k; j > 0 && IsListingLine(a[j - 1]); --j) listed[j - 1] = true;
  }
  for (std::size_t k = 0; k < a.size() || k < b.size(); ++k) {
    if (k >= a.size() || k >= b.size()) return "the screens differ in length at line " + std::to_string(k + 1);
    const std::string diff = listed[k] ? CompareListedLine(map, a[k], b[k]) : CompareLine(map, a[k], b[k]);
    if (!diff.empty()) {
      return "screen line " + std::to_string(k + 1) + " (bytes: " + ShownBytes(a[k]) + ")\n  " + diff;
    }
  }
  const std::vector<std::string_view> m = SplitLines(bytes.messages);
  const std::vector<std::string_view> n = SplitLines(utf8.messages);
  for (std::size_t k = 0; k < m.size() || k < n.size(); ++k) {
    if (k >= m.size() || k >= n.size()) return "the messages differ in length at line " + std::to_string(k + 1);
    const std::string diff = CompareLine(map, m[k], n[k]);
    if (!diff.empty()) return "message line " + std::to_string(k + 1) + "\n  " + diff;
  }
  if (bytes.status != utf8.status) {
    return "status " + std::to_string(bytes.status) + " against " + std::to_string(utf8.status);
  }
  if (bytes.fileExists != utf8.fileExists) return "the file exists in one run only";
  const std::string expected = map.Mapped(bytes.file);
  if (utf8.file != expected) {
    return "the file differs:\nexpected " + Shown(DecodeUtf8(expected)) + "\n     got " + Shown(DecodeUtf8(utf8.file));
  }
  return "";
}

// ---- Mapping a typed line as the editor reads it ----

// What mapping a typed line found out about it.
struct LineFacts {
  bool refused = false;       // escapes, scrambling, a random sample or a name asked for: the run is not compared
  bool masked = false;        // a command that reads a mask
  bool sorts = false;         // SD, SDE, SDX
  bool typedColumns = false;  // O, A, II or MT placing a text where it was typed, without a column number
};

// The typed line (ASCII) with the letters of its texts mapped: every letter
// after the command word of a command that takes texts (or after the line
// number of the II short form, or after CBC), except those of a mask (the
// second text of LP, LPX, PP, IP, CP), which the parsers find as the editor
// does. Other lines (other commands, answers to questions, help) keep their
// letters. Escapes (&&), ENC and DEC (EC enables them), the samples of LS
// and LSX, and SA and NF (a name is asked for) are refused.
inline std::string MapTypedLine(const LetterMap& map, const std::string& line, LineFacts& facts) {
  const std::size_t wordStart = line.find_first_not_of(" \t");
  if (wordStart == std::string::npos) return line;
  std::size_t wordEnd = line.find_first_of(" \t", wordStart);
  if (wordEnd == std::string::npos) wordEnd = line.size();
  const std::string word = line.substr(wordStart, wordEnd - wordStart);
  const char first = word[0];
  if (first == 'H' || first == 'h' || first == 'Q' || first == 'q') return line;

  CharsetConsole console(false);
  EditorState state(console);
  const Text command = PrepareCommand(state, line);
  const bool number = IsAllDigits(TextView(word));
  const CommandRow* row = RowForCode(LookUpCommand(command.Str()).code);
  // ENC and DEC shift ASCII only; LS and LSX draw at random, a run
  // differently from the other; after SA and NF a name is asked for, and the
  // typed lines that answer cannot be told from commands.
  if (command.View() == "EC" || command.View() == "ENC" || command.View() == "DEC" || command.View() == "LS" ||
      command.View() == "LSX" || command.View() == "SA" || state.newFileRequested) {
    facts.refused = true;
    return line;
  }
  facts.sorts = facts.sorts || command.View() == "SD" || command.View() == "SDE" || command.View() == "SDX";
  bool texts = number || command.View() == "CBC";
  bool masked = false;
  if (!number && row != nullptr) {
    for (ArgumentCheck check : row->checks) {
      texts = texts || check == ParseDelimitedTexts;
      masked = masked || check == CheckPatternMask;
    }
  }
  if (!texts) return line;
  if (line.find("&&") != std::string::npos) facts.refused = true;
  bool columnChecked = false;
  if (row != nullptr) {
    for (ArgumentCheck check : row->checks) columnChecked = columnChecked || check == ParseTextColumn;
  }
  if (columnChecked) {
    // Where the text was typed counts, unless a column number says where it goes.
    CharsetConsole scratch(false);
    EditorState probe(scratch);
    PrepareCommand(probe, line);
    ParseLineRange(probe, *row);
    ParseTextColumn(probe, *row);
    facts.typedColumns = facts.typedColumns || probe.command.number1 == 0;
  }
  facts.masked = facts.masked || masked;

  // The mask: the characters between the second and the third delimiter,
  // where the parsers find them (no parser before them deletes characters).
  std::size_t maskFrom = std::string::npos, maskTo = 0;
  if (masked && ParseLineRange(state, *row)) {
    const TextView args = state.argumentText.View();
    const std::size_t at = args.find_first_not_of(' ');
    if (at != TextView::npos && !IsDigit(args[at]) && args[at] != '-' && args[at] != '>') {
      const Char delimiter = args[at];
      const std::size_t second = args.find(delimiter, at + 1);
      const std::size_t third = second == TextView::npos ? TextView::npos : args.find(delimiter, second + 1);
      if (third != TextView::npos) {
        maskFrom = second + 1;
        maskTo = third;
      }
    }
  }
  std::string out = line.substr(0, wordEnd);
  for (std::size_t k = wordEnd; k < line.size(); ++k) {
    const auto c = static_cast<unsigned char>(line[k]);
    if (IsAsciiLetter(c) && !(k >= maskFrom && k < maskTo))
      AppendEncoded(map.Map(c), out);
    else
      out.push_back(line[k]);
  }
  return out;
}

// ---- Random runs ----

// A run: the file, the map, the typed lines in pieces.
struct MappedRun {
  LetterMap map;
  bool haveFile = true;
  std::string file;
  std::vector<TypedLine> typed;
};

inline std::string CheckRun(const MappedRun& run) {
  std::vector<std::string> byteLines, mappedLines;
  for (const TypedLine& line : run.typed) {
    byteLines.push_back(ByteLine(line));
    mappedLines.push_back(MappedLine(line, run.map));
  }
  const std::string mappedFile = run.map.Mapped(run.file);
  const SessionResult bytes = RunSession(false, run.haveFile ? &run.file : nullptr, byteLines);
  const SessionResult utf8 = RunSession(true, run.haveFile ? &mappedFile : nullptr, mappedLines);
  return CompareRuns(run.map, bytes, utf8);
}

inline std::string Describe(const MappedRun& run) {
  std::string out =
      std::string("map: ") + ScriptName(run.map.script) + "\nfile:\n" + ShownBytes(run.file) + "\ntyped:\n";
  for (const TypedLine& line : run.typed) out += "  " + ShownBytes(ByteLine(line)) + "\n";
  return out;
}

class RunMaker {
 public:
  explicit RunMaker(uint64_t seed) : rng_(seed) {}

  MappedRun Make() {
    MappedRun run;
    run.map.script = static_cast<Script>(Pick({30, 15, 12, 8, 15, 10, 10}));
    masks_ = run.map.WithMasks();
    columnNumbers_ = !run.map.OneCell();
    searchWords_ = run.map.AreLetters();
    // A few letters of each case, so that texts are found again and again.
    letters_.clear();
    const int lower = Between(2, 6);
    const int upper = Between(1, 3);
    for (int k = 0; k < lower; ++k) letters_.push_back(static_cast<char>('a' + Between(0, 25)));
    for (int k = 0; k < upper; ++k) letters_.push_back(static_cast<char>('A' + Between(0, 25)));
    lines_.clear();
    const int count = Chance(5) ? 0 : Between(1, 20);
    for (int i = 0; i < count; ++i) lines_.push_back(FileLine());
    const char* end = Chance(20) ? "\r\n" : "\n";
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      run.file += lines_[i];
      if (i + 1 < lines_.size() || !Chance(10)) run.file += end;
    }
    run.haveFile = !Chance(3);
    lineCount_ = static_cast<int>(lines_.size());
    const int commands = Between(1, 25);
    for (int k = 0; k < commands; ++k) run.typed.push_back(Command());
    // Out of subset mode, saved, ended.
    for (const char* last : {"SME", "SAV", "Q", "n"}) run.typed.push_back({{last, false}});
    return run;
  }

 private:
  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  int Pick(std::initializer_list<int> weights) {
    int total = 0;
    for (int w : weights) total += w;
    int r = Between(1, total);
    int k = 0;
    for (int w : weights) {
      if (r <= w) return k;
      r -= w;
      ++k;
    }
    return k - 1;
  }
  char Letter() { return letters_[static_cast<std::size_t>(Between(0, static_cast<int>(letters_.size()) - 1))]; }
  char Lower() {
    for (int tries = 0; tries < 8; ++tries) {
      const char c = Letter();
      if (c >= 'a') return c;
    }
    return 'a';
  }
  char Upper() {
    for (int tries = 0; tries < 8; ++tries) {
      const char c = Letter();
      if (c <= 'Z') return c;
    }
    return 'A';
  }

  // A character of a file line or a typed text: mostly letters, then
  // blanks, digits and the punctuation that sorts below the letters. No
  // '&' (typed "&&" starts an escape).
  char TextChar(bool tabs) {
    static constexpr std::string_view kPunctuation = "!\"#$%'()*+,-./:;<=>?@";
    switch (Pick({60, 15, 10, 12, tabs ? 3 : 0})) {
      case 0: return Letter();
      case 1: return ' ';
      case 2: return static_cast<char>('0' + Between(0, 9));
      case 3: return kPunctuation[static_cast<std::size_t>(Between(0, static_cast<int>(kPunctuation.size()) - 1))];
      default: return '\t';
    }
  }

  std::string FileLine() {
    const int length = Chance(8) ? Between(60, 175) : Between(0, 30);
    std::string line;
    for (int k = 0; k < length; ++k) line.push_back(TextChar(true));
    return line;
  }

  // A typed text without the delimiter: often a piece of a file line, so
  // that it is found.
  std::string Text(char delimiter, int most = 6) {
    std::string t;
    if (!lines_.empty() && Chance(60)) {
      const std::string& line = lines_[static_cast<std::size_t>(Between(0, static_cast<int>(lines_.size()) - 1))];
      if (!line.empty()) {
        const int from = Between(0, static_cast<int>(line.size()) - 1);
        t = line.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(Between(1, most)));
      }
    } else {
      const int length = Between(0, most);
      for (int k = 0; k < length; ++k) t.push_back(TextChar(false));
    }
    std::string clean;
    for (const char c : t) {
      if (c != delimiter && c != '&' && c != '\t' && c != '\r') clean.push_back(c);
    }
    return clean;
  }

  int LineNumber() { return Chance(10) ? Between(0, lineCount_ + 5) : Between(1, lineCount_ < 1 ? 1 : lineCount_); }

  // A range as typed, with the blank that ends it.
  std::string Range() {
    switch (Pick({25, 30, 25, 8, 6, 6})) {
      case 0: return "";
      case 1: return std::to_string(LineNumber()) + " ";
      case 2: {
        const int a = LineNumber();
        return std::to_string(a) + "-" + std::to_string(a + Between(0, 8)) + " ";
      }
      case 3: return std::to_string(LineNumber()) + "-* ";
      case 4: return "* ";
      default: return Chance(50) ? "> " : std::to_string(LineNumber()) + "-" + std::to_string(LineNumber()) + " > ";
    }
  }

  char Delimiter(bool mayBeLetter) {
    static constexpr std::string_view kDelimiters = ",;:!'\"#%=?.";
    if (Chance(65)) return '/';
    if (mayBeLetter && Chance(35)) {
      // A letter that no text of this run holds.
      for (int tries = 0; tries < 20; ++tries) {
        const char c = static_cast<char>((Chance(50) ? 'a' : 'A') + Between(0, 25));
        bool used = false;
        for (const char l : letters_) used = used || l == c;
        if (!used) return c;
      }
    }
    return kDelimiters[static_cast<std::size_t>(Between(0, static_cast<int>(kDelimiters.size()) - 1))];
  }

  // Delimited texts, the delimiters mapped with them when they are letters.
  void Texts(TypedLine& line, int count, bool mayBeLetter = true) {
    const char d = Delimiter(mayBeLetter);
    const std::string delimiter(1, d);
    line.push_back({delimiter, true});
    for (int k = 0; k < count; ++k) {
      line.push_back({Text(d, Chance(5) ? 60 : 6), true});
      // The escapes are words of the command language: never mapped, and
      // only between delimiters that are no letters.
      if (!IsAsciiLetter(static_cast<unsigned char>(d)) && Chance(3))
        line.push_back({Chance(50) ? "&&Tab" : "&&Car", false});
      line.push_back({delimiter, true});
    }
  }

  // A sample that fits its mask (mostly), and the mask.
  void Masked(TypedLine& line, std::string& maskOut) {
    const int length = Between(1, 4);
    std::string sample, mask;
    for (int k = 0; k < length; ++k) {
      static constexpr std::string_view kMask = "?AENXaenx";
      const char m = kMask[static_cast<std::size_t>(Between(0, static_cast<int>(kMask.size()) - 1))];
      mask.push_back(m);
      switch (m) {
        case 'A': sample.push_back(Upper()); break;
        case 'a': sample.push_back(Lower()); break;
        case 'N':
        case 'n': sample.push_back(static_cast<char>('0' + Between(0, 9))); break;
        case 'X':
        case 'x': sample.push_back(Chance(70) ? Letter() : static_cast<char>('0' + Between(0, 9))); break;
        default: {
          char c = TextChar(false);
          if (c == '/' || c == '\t') c = ' ';
          sample.push_back(c);
        }
      }
    }
    line.push_back({"/", false});
    line.push_back({sample, true});
    line.push_back({"/", false});
    line.push_back({mask, false});
    line.push_back({"/", false});
    maskOut = mask;
  }

  // Blanks in front of the texts: where they are typed. Now and then far
  // right, so that the typed line reaches the end of a line or its 160
  // characters.
  std::string Pad() { return std::string(static_cast<std::size_t>(Chance(4) ? Between(40, 150) : Between(0, 8)), ' '); }

  std::string Signed() {
    switch (Pick({40, 30, 20, 10})) {
      case 0: return "";
      case 1: return " " + std::to_string(Between(0, 3));
      case 2: return " -" + std::to_string(Between(1, 3));
      default: return " >" + std::to_string(Between(0, 3));
    }
  }

  TypedLine Command();
  TypedLine ListCommand();
  TypedLine EditCommand();
  TypedLine OtherCommand();

  std::mt19937_64 rng_;
  std::vector<char> letters_;
  std::vector<std::string> lines_;
  int lineCount_ = 0;
  bool masks_ = true;
  bool searchWords_ = true;
  bool columnNumbers_ = false;  // O, A, II and MT are given a column number
};

inline TypedLine RunMaker::Command() {
  switch (Pick({30, 45, 25})) {
    case 0: return ListCommand();
    case 1: return EditCommand();
    default: return OtherCommand();
  }
}

inline TypedLine RunMaker::ListCommand() {
  TypedLine line;
  switch (Pick({6, 4, 6, 6, 14, 8, 5, 5, 6, 6, 4, 4})) {
    case 0: line = {{"", false}}; break;  // the empty line: the next page
    case 1: line = {{"L", false}}; break;
    case 2: line = {{"L " + std::to_string(LineNumber()), false}}; break;
    case 3: {
      // The one-word search: a word that begins with a letter, where the
      // mapped letters are letters too.
      std::string word = Text(' ', 5);
      if (searchWords_ && Chance(80)) word.insert(word.begin(), Letter());
      // Where the mapped letters are none to the locale, L followed by a
      // word that begins with one lists by number or context, not by text.
      if (!searchWords_ && (word.empty() || IsAsciiLetter(static_cast<unsigned char>(word[0])))) word.insert(0, "9");
      line = {{"L ", false}, {word, true}};
      break;
    }
    case 4: {
      line = {{"LA " + Range() + Pad(), false}};
      if (Chance(70)) Texts(line, 1 + (Chance(20) ? 1 : 0));
      line.push_back({Signed(), false});
      break;
    }
    case 5:
      line = {{std::string(Chance(50) ? "LF" : "LT") + (Chance(50) ? " " + std::to_string(LineNumber()) : ""), false}};
      break;
    case 6: {
      line = {{"LH " + Range() + Pad(), false}};
      if (Chance(50)) Texts(line, 1);
      break;
    }
    case 7: {
      // LX /x/ with a letter for its delimiter and no range is one word: a
      // search where the mapped letters are letters, texts where not.
      line = {{"LX " + Range() + Pad(), false}};
      Texts(line, 1, searchWords_);
      break;
    }
    case 8:
    case 9: {
      if (!masks_) return ListCommand();
      line = {{std::string(Chance(70) ? "LP " : "LPX ") + Range() + Pad(), false}};
      std::string mask;
      Masked(line, mask);
      line.push_back({Signed(), false});
      break;
    }
    case 10:
      line = {{"L " + std::to_string(LineNumber()) + " ", false}};
      Texts(line, 1);
      line.push_back({Signed(), false});
      break;
    default:
      // Sample sizes beyond the lines: every line of the dataset is drawn,
      // whatever the random draws.
      line = {{std::string(Chance(50) ? "LS " : "LSX ") + std::to_string(Between(1000, 9000)), false}};
      break;
  }
  return line;
}

inline TypedLine RunMaker::EditCommand() {
  TypedLine line;
  switch (Pick({10, 10, 4, 3, 8, 4, 8, 3, 3, 3, 5, 8, 8, 4})) {
    case 0:
    case 1: {
      line = {{std::string(Chance(50) ? "R " : "RA ") + Range() + Pad(), false}};
      Texts(line, 2);
      break;
    }
    case 2:
      line = {
          {std::string(Chance(60) ? "RT " : "IT ") + Range() + (Chance(50) ? "> " + std::to_string(Between(0, 9)) : ""),
           false}};
      break;
    case 3: line = {{"RT", false}}; break;
    case 4: {
      // O and the number form of II: the text typed at its columns.
      line = {{"O " + Range() + Pad() + "  " + (columnNumbers_ || Chance(30) ? std::to_string(Between(1, 40)) : ""),
               false}};
      Texts(line, Chance(30) ? 2 : 1);
      break;
    }
    case 5: {
      line = {{"A " + Range() + Pad() + "  " + (columnNumbers_ || Chance(30) ? std::to_string(Between(1, 40)) : ""),
               false}};
      line.push_back({"/", false});
      std::string t = Text('/', 3);
      t += '*';
      t += Text('/', 3);
      line.push_back({t, true});
      line.push_back({"/", false});
      break;
    }
    case 6: {
      // A line number and the text typed under that line's columns.
      std::string number = std::to_string(Between(1, lineCount_ < 1 ? 1 : lineCount_));
      if (Chance(70)) {
        line = {{number + std::string(static_cast<std::size_t>(Between(1, 9)), ' '), false},
                {Text('\n', Chance(10) ? 150 : 12), true}};
      } else {
        // The long form: II, a column in front of the texts, the line.
        line = {
            {"II " + Range() + Pad() + (columnNumbers_ || Chance(50) ? std::to_string(Between(1, 30)) : ""), false}};
        Texts(line, Chance(30) ? 2 : 1);
        line.push_back({" " + number, false});
      }
      break;
    }
    case 7:
      line = {{"C " + Range() + (Chance(50) ? "> " : "") + std::to_string(Between(1, 20)) + "-" +
                   std::to_string(Between(1, 30)) + " " + std::to_string(Between(1, 40)),
               false}};
      break;
    case 8: {
      line = {{"ML " + Range() + Pad(), false}};
      if (Chance(60)) Texts(line, 1);
      line.push_back({" " + std::to_string(LineNumber()), false});
      break;
    }
    case 9: {
      // MT: the template digits under the field.
      line = {{"MT " + Range() + Pad() + "  " + (columnNumbers_ ? std::to_string(Between(1, 40)) : "") + "/", false}};
      std::string t;
      const int n = Between(1, 6);
      for (int k = 0; k < n; ++k) t.push_back(Chance(20) ? ' ' : static_cast<char>('1' + Between(0, 8)));
      line.push_back({t, false});
      line.push_back({"/", false});
      break;
    }
    case 10: {
      if (!masks_) return EditCommand();
      static constexpr const char* kMoves[] = {"PP ", "IP ", "CP "};
      line = {{std::string(kMoves[Between(0, 2)]) + Range() + Pad(), false}};
      std::string mask;
      Masked(line, mask);
      line.push_back({Text('/', 3), true});
      line.push_back({"/", false});
      line.push_back({Signed(), false});
      break;
    }
    case 11: {
      line = {{"D " + (Chance(20) ? std::string() : Range()) + Pad(), false}};
      if (Chance(50)) Texts(line, 1);
      break;
    }
    case 12: {
      line = {{"NL " + Range() + Pad(), false}};
      if (Chance(50)) Texts(line, Chance(50) ? 2 : 1);
      line.push_back({Signed(), false});
      break;
    }
    default: {
      // Anything after a command word: the texts are the user's.
      static constexpr const char* kWords[] = {"R ", "D ", "LA ", "O ", "NL ", "L "};
      const char* word = kWords[Between(0, searchWords_ ? 5 : 4)];
      // O would put the text where it was typed.
      if (columnNumbers_ && word == kWords[3]) word = kWords[0];
      line = {{word, false}, {Text(' ', 10), true}};
      break;
    }
  }
  return line;
}

inline TypedLine RunMaker::OtherCommand() {
  switch (Pick({6, 6, 3, 2, 3, 4, 3, 3, 3, 3, 3, 4, 8, 6, 4, 4, 6})) {
    case 0: return {{"W " + std::to_string(Chance(80) ? Between(1, 12) : Between(13, 170)), false}};
    case 1: {
      if (Chance(50)) return {{"CBC ", false}, {std::string(1, Chance(50) ? Letter() : '*'), true}};
      return {{"CBC '", false}, {std::string(1, Chance(50) ? Letter() : ' '), true}, {"'", false}};
    }
    case 2: return {{"E", false}};
    case 3: return {{"K", false}};
    case 4: return {{"I", false}};
    case 5: return {{"X", false}};
    case 6: return {{"DX", false}};
    case 7: return {{"PX", false}};
    case 8: return {{Chance(50) ? "S" : "G", false}};
    case 9: return {{"SM", false}};
    case 10: return {{"SME", false}};
    case 11: return {{"SMA", false}};
    case 12: {
      static constexpr const char* kSorts[] = {"SD", "SDE", "SDX"};
      std::string line = kSorts[Between(0, 2)];
      if (Chance(70)) line += " " + std::to_string(Between(1, 12));
      if (Chance(50)) line += " " + std::to_string(Between(1, 10));
      if (Chance(40)) line += Chance(50) ? " D" : " A";
      return {{line, false}};
    }
    case 13: return {{Chance(50) ? "U" : "UNDO", false}};
    case 14: return {{"REDO", false}};
    case 15: return {{"SAV", false}};
    default: return {{"LA", false}};
  }
}

}  // namespace tarnwick::mapped
