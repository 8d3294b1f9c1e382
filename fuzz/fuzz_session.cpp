// libFuzzer target: the whole program on the in-memory console and files.
//
// Input: the bytes of the file in.txt, one separator byte, then the typed
// lines, one per '\n'. The separator chooses the character set: 0x1E bytes,
// 0x1F UTF-8. Without a separator in.txt does not exist and every byte is
// typed. Sizes are capped so that one run stays short.
//
// A line that begins with 0x1D is not typed: it tells the console or the
// files what happens from there on (see FuzzConsole::Apply): keys waiting, a
// Ctrl-C while the next command runs, the terminal's reply to a cursor
// query, or the nth file call of a kind failing (ENOMEM at an open or a
// read as std::bad_alloc).
//
// After every command the state is checked: the table's limits, line numbers
// and marks, subset mode against the two tables, the window column, and that
// every rejection on the screen comes with its reason. Every end
// of the program must come back here as a status (an exit() or an exception
// that escapes is a crash); no file is left open. An input that ends at the
// prompt keeps unsaved edits in the recovery file. Only after an injected
// file fault may the end be the fatal report or the recovery fail. The
// target also checks that loading the file and saving it at once gives it
// back (trailing blanks and line ends aside), and that the same run on
// ASCII with the letters of the file and of the typed texts mapped to
// another script shows and saves in UTF-8 what it does in bytes under the
// map (see tests/mapped_run.h).
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "editor/run_program.h"
#include "platform/memory_console.h"
#include "platform/memory_files.h"
#include "state/line_store.h"
#include "state/messages.h"
#include "state/reasons.h"
#include "state/state.h"
#include "tests/mapped_run.h"
#include "text/text.h"

namespace {

using namespace tarnwick;

constexpr std::size_t kMaxFileBytes = 4096;
constexpr std::size_t kMaxTypedLines = 64;
constexpr std::size_t kMaxTypedLineBytes = 400;
constexpr std::string_view kSeparators = "\x1e\x1f";  // bytes, UTF-8
constexpr char kUtf8Separator = '\x1f';
constexpr const char* kFileName = "in.txt";
constexpr char kDirective = '\x1d';

bool IsDirective(const std::string& line) { return !line.empty() && line[0] == kDirective; }

class FuzzConsole : public MemoryConsole {
 public:
  FuzzConsole(bool utf8, MemoryFileSystem* files = nullptr) : utf8_(utf8), files_(files) {}
  bool Utf8() const override { return utf8_; }
  // The report of a failed internal check is written in pieces, its
  // heading alone; a listed or typed line never is.
  void Write(std::string_view text) override {
    if (text == "Terminating Error: ") terminatingError = true;
    MemoryConsole::Write(text);
  }
  // The command prompt marks its read, so that an input that ends there is
  // known to have ended between commands.
  std::string ReadCommandLine(std::string_view prompt, int maxChars) override {
    atPrompt = true;
    std::string line = MemoryConsole::ReadCommandLine(prompt, maxChars);
    atPrompt = false;
    return line;
  }
  // The directives in front of the next typed line take effect as it is read.
  std::string ReadLine(int maxChars) override {
    while (!lines.empty() && IsDirective(lines.front())) {
      Apply(lines.front());
      lines.pop_front();
    }
    return MemoryConsole::ReadLine(maxChars);
  }
  bool ReadLineOrInterrupt(int maxChars, std::string& line) override {
    while (!lines.empty() && IsDirective(lines.front())) {
      Apply(lines.front());
      lines.pop_front();
    }
    return MemoryConsole::ReadLineOrInterrupt(maxChars, line);
  }
  bool terminatingError = false;
  bool atPrompt = false;
  bool faulted = false;  // a file fault was injected

 private:
  // 0x1D, then: k and the keys waiting; i: a Ctrl-C while the next command
  // runs; q and what the terminal delivers at the next cursor query; f, the
  // call (a letter of kCalls, or any byte modulo their number), n (a digit
  // 1 to 9, or 1 + any byte modulo 8) and the error (n ENOSPC, i EIO,
  // a EACCES, m ENOMEM, thrown as std::bad_alloc by an open or a read; or
  // any byte modulo 4): the nth such call from then on fails.
  void Apply(std::string_view line) {
    const std::string_view rest = line.substr(std::min<std::size_t>(2, line.size()));
    switch (line.size() > 1 ? line[1] : '\0') {
      case 'k':
        for (const char c : rest) keys.push_back(static_cast<unsigned char>(c));
        break;
      case 'i': ++interrupts; break;
      case 'q': queryInput.emplace_back(rest); break;
      case 'f': {
        if (files_ == nullptr) break;
        static constexpr std::string_view kCalls = "orwstpgkcSlLnmdW";  // in the order of FileCall
        static constexpr std::string_view kErrors = "niam";
        const auto pick = [&](std::size_t i, std::string_view names) {
          const unsigned char b = i < rest.size() ? static_cast<unsigned char>(rest[i]) : 0;
          const std::size_t named = names.find(static_cast<char>(b));
          return named != std::string_view::npos ? named : b % names.size();
        };
        const auto call = static_cast<FileCall>(pick(0, kCalls));
        const unsigned char count = rest.size() > 1 ? static_cast<unsigned char>(rest[1]) : '1';
        const int nth = count >= '1' && count <= '9' ? count - '0' : 1 + count % 8;
        const std::size_t error = pick(2, kErrors);
        static constexpr int kErrorCodes[] = {ENOSPC, EIO, EACCES, ENOMEM};
        // The system's calls allocate nothing; memory can run out around an
        // opening (the buffers come first) or while a file is read, not
        // inside a stat or a close. Elsewhere ENOMEM is an error code.
        const bool throws = error == 3 && (call == FileCall::kOpen || call == FileCall::kRead);
        files_->FailAt(call, nth, kErrorCodes[error], throws);
        faulted = true;
        break;
      }
      default: break;
    }
  }

  bool utf8_;
  MemoryFileSystem* files_;
};

// The reason on standard error, bytes other than printable ASCII as \xNN
// (a name or a typed text may hold any byte).
[[noreturn]] void Fail(const std::string& what) {
  std::string shown;
  for (const char c : what) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      shown.push_back(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      shown += hex;
    }
  }
  std::fprintf(stderr, "invariant broken: %s\n", shown.c_str());
  std::abort();
}

void Check(bool ok, const char* what, int position = 0) {
  if (!ok) Fail(position > 0 ? std::string(what) + " (line " + std::to_string(position) + ")" : what);
}

void CheckTable(const LineTable& table, const char* name, bool numbered) {
  Check(table.Count() <= kMaxLines, "more lines than the table holds");
  for (int i = 1; i <= table.Count(); ++i) {
    const LineRecord& line = table.Line(i);
    Check(line.text.Length() <= kLineCapacity, "a text longer than a line holds", i);
    if (numbered && line.lineNumber != i)
      Fail(std::string(name) + ": line number " + std::to_string(line.lineNumber) + " at position " +
           std::to_string(i));
    Check(!line.listMark, "a list mark left", i);
    Check(!line.deleteMark, "a delete mark left", i);
    Check(line.dataset == 0 || line.dataset == 1, "a dataset other than 0 or 1", i);
  }
}

// The screen a command wrote (the console plays a terminal): every
// rejection line is followed by the reason of the refusal, indented, and
// every refusal has a reason of its own.
void CheckReasons(std::string_view screen) {
  std::size_t start = 0;
  while (start < screen.size()) {
    const std::size_t end = screen.find('\n', start);
    if (end == std::string_view::npos) return;
    const std::string_view line = screen.substr(start, end - start);
    start = end + 1;
    if (line != kInvalidCommand && line != std::string("\a") + kSubsetDisabled) continue;
    const std::size_t next = screen.find('\n', start);
    const std::string_view why = screen.substr(start, next == std::string_view::npos ? next : next - start);
    if (why.substr(0, 3) != "   " || why.size() <= 3) Fail("a rejection without its reason: " + std::string(why));
    if (why.substr(3) == reason::kNoReasonGiven) Fail("a refusal that recorded no reason");
  }
}

// What must hold between any two commands.
void CheckState(const EditorState& state) {
  CheckTable(state.lines, "table in use", true);
  CheckTable(state.parkedTable, "parked table", true);
  if (!state.subsetMode) {
    Check(state.parkedTable.Empty(), "a parked table outside subset mode");
  } else {
    // Every copy comes from its own line of the parked table.
    Check(state.LineCount() <= state.parkedTable.Count(), "a subset larger than the parked table");
    std::vector<bool> taken(static_cast<std::size_t>(state.parkedTable.Count()) + 1, false);
    for (int i = 1; i <= state.LineCount(); ++i) {
      const int source = state.lines.Line(i).sourceIndex;
      Check(source >= 1 && source <= state.parkedTable.Count(), "a subset copy from outside the parked table", i);
      Check(!taken[static_cast<std::size_t>(source)], "two subset copies of one line", i);
      taken[static_cast<std::size_t>(source)] = true;
    }
  }
  const int w = state.command.windowColumn;
  Check(w >= 1 && w <= 159, "window column outside 1..159");
  Check(state.command.currentDataset == 0 || state.command.currentDataset == 1, "current dataset not 0 or 1");
}

std::string HelpFile() {
  std::ifstream in(TARNWICK_SOURCE_DIR "/help/tarnwick.hlp", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string& Help() {
  static const std::string help = HelpFile();
  return help;
}

// The lines a file holds as the loader sees them: ended by CR LF, CR or LF,
// a last line without an end counting too, trailing blanks aside.
std::vector<std::string> FileLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool open = true;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
      open = i + 1 < bytes.size();
      continue;
    }
    line.push_back(c);
    open = true;
  }
  if (open) lines.push_back(line);  // an empty file reads as one empty line
  for (std::string& l : lines) {
    while (!l.empty() && l.back() == ' ') l.pop_back();
  }
  return lines;
}

bool RoundTrips(std::string_view file, Charset charset) {
  if (file.find('\x1a') != std::string_view::npos) return false;
  const std::vector<std::string> lines = FileLines(file);
  if (lines.size() > static_cast<std::size_t>(kMaxLines)) return false;
  for (const std::string& line : lines) {
    Text decoded;
    AssignDecoded(decoded, line, charset);
    if (line.size() > MaxBytesFor(kLineCapacity, charset) || decoded.Length() > kLineCapacity) return false;
  }
  return true;
}

// The lines the recovery file must hold when the program ends now: the full
// table, the subset's texts and datasets written back as SME does, each
// without its trailing blanks.
std::vector<std::string> RecoveryLines(const EditorState& state) {
  const LineTable& full = state.subsetMode ? state.parkedTable : state.lines;
  std::vector<std::string> lines;
  for (int i = 1; i <= full.Count(); ++i) lines.push_back(full.Line(i).text.Str());
  if (state.subsetMode) {
    for (int i = 1; i <= state.LineCount(); ++i) {
      const LineRecord& copy = state.lines.Line(i);
      lines[static_cast<std::size_t>(copy.sourceIndex - 1)] = copy.text.Str();
    }
  }
  for (std::string& l : lines) {
    while (!l.empty() && l.back() == ' ') l.pop_back();
  }
  return lines;
}

// Whether bytes are these lines, each ended by LF or each by CR LF.
bool HoldsLines(std::string_view bytes, const std::vector<std::string>& lines) {
  for (const std::string_view end : {"\n", "\r\n"}) {
    std::string expected;
    for (const std::string& l : lines) expected.append(l).append(end);
    if (bytes == expected) return true;
  }
  return false;
}

constexpr std::string_view kRecoveryNote = "tarnwick: unsaved changes written to ";
constexpr std::string_view kRecoveryLost = "tarnwick: unsaved changes could not be written to ";

// The position in messages of the line that begins with note, npos when
// there is none (a file name may hold the words of a note, but no line end).
std::size_t NoteLine(const std::string& messages, std::string_view note) {
  for (std::size_t start = 0; start < messages.size();) {
    if (std::string_view(messages).substr(start, note.size()) == note) return start;
    const std::size_t end = messages.find('\n', start);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return std::string::npos;
}

// The state when the input ran out at the prompt: what the end must keep.
struct LastState {
  bool taken = false;
  bool modified = false;
  std::vector<std::string> recovery;
  std::string output;         // the output file's name and content,
  std::string outputContent;  // which the end must not touch
};

// The input ran out at the prompt: with unsaved edits the lines are in the
// recovery file (never the output file itself) and the status is 1;
// without, nothing is written and the status is 0.
void CheckEndAtPrompt(const LastState& last, int status, const FuzzConsole& console, const MemoryFileSystem& files) {
  const std::size_t note = NoteLine(console.messages, kRecoveryNote);
  if (!last.modified) {
    if (status != 0) Fail("an end without edits with status " + std::to_string(status));
    if (note != std::string::npos) Fail("a recovery file without edits: " + console.messages);
    return;
  }
  if (status != 1) Fail("an end with edits with status " + std::to_string(status));
  if (note == std::string::npos) Fail("edits lost without a recovery file: " + console.messages);
  const std::size_t start = note + kRecoveryNote.size();
  const std::string place = console.messages.substr(start, console.messages.find('\n', start) - start);
  if (place == last.output) Fail("the recovery file written over the output file");
  if (!files.Exists(place)) Fail("no recovery file " + place);
  if (!HoldsLines(files.Content(place), last.recovery)) Fail("the recovery file " + place + " misses the edits");
  if (files.Exists(last.output) && files.Content(last.output) != last.outputContent) {
    Fail("the end changed the output file " + last.output);
  }
}

void CheckLoadAndSave(std::string_view file, bool utf8) {
  if (!RoundTrips(file, utf8 ? Charset::kUtf8 : Charset::kBytes)) return;
  FuzzConsole console(utf8);
  MemoryFileSystem files;
  files.SetFile(kFileName, std::string(file));
  console.lines = {"SAV", "Q"};
  const int status = RunProgram(console, files, {kFileName}, "/fuzz/tarnwick");
  if (status != 0) Fail("load and save ended with status " + std::to_string(status));
  if (FileLines(files.Content(kFileName)) != FileLines(file)) Fail("load and save changed the file");
}

// The mapped run of this input: in bytes as typed, and in UTF-8 with its
// letters mapped to a script the input picks. Only an ASCII input without
// directives is mapped; one with escapes, the scrambling commands, a
// random sample or a file name asked for is not, nor one whose file goes on
// after an end mark (the rest is counted in bytes), nor one that sorts lines
// and holds punctuation that sorts among the letters. One that places a text
// where it was typed (O, A, II, MT without a column number) takes a script
// of one-cell letters: wide ones would move the text onto other characters.
void CheckMappedRun(std::string_view input, bool haveFile, std::string_view file,
                    const std::vector<std::string>& typed) {
  for (const char c : input) {
    if (static_cast<unsigned char>(c) >= 0x80) return;
  }
  for (const std::string& line : typed) {
    if (IsDirective(line)) return;
  }
  // What follows an end mark is reported in bytes, which the map changes.
  const std::size_t mark = file.find('\x1a');
  if (mark != std::string_view::npos && mark + 1 < file.size()) return;
  // A script with capitals and small letters wherever a mask may read them.
  static constexpr mapped::Script kScripts[] = {mapped::Script::kCyrillic, mapped::Script::kDeseret,
                                                mapped::Script::kCyrillicDeseret, mapped::Script::kCjk};
  const std::size_t pick = std::hash<std::string_view>()(input) % 4;
  mapped::LetterMap map;
  mapped::LineFacts facts;
  std::vector<std::string> mappedLines;
  for (const mapped::Script script : {kScripts[pick], kScripts[pick % 3]}) {
    map.script = script;
    facts = mapped::LineFacts();
    mappedLines.clear();
    for (const std::string& line : typed) mappedLines.push_back(mapped::MapTypedLine(map, line, facts));
    if (facts.refused) return;
    // Wide letters move a text typed under a listed line onto other
    // characters: such a run takes a script of one-cell letters.
    if ((map.WithMasks() || !facts.masked) && (map.OneCell() || !facts.typedColumns)) break;
  }
  if (facts.sorts) {
    for (const char c : input) {
      if (mapped::SortsAmongLetters(static_cast<unsigned char>(c))) return;
    }
  }
  // Mask classes and widths of the mapped letters are the C library's, in C.UTF-8.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) return;
  const std::string bytesFile(file);
  const std::string mappedFile = map.Mapped(file);
  const mapped::SessionResult bytes = mapped::RunSession(false, haveFile ? &bytesFile : nullptr, typed, &Help());
  const mapped::SessionResult utf8 = mapped::RunSession(true, haveFile ? &mappedFile : nullptr, mappedLines, &Help());
  // The listed lines are compared by the cells their characters take, also C.UTF-8's.
  const std::string diff = mapped::CompareRuns(map, bytes, utf8);
  std::setlocale(LC_ALL, saved.c_str());
  if (!diff.empty()) Fail(std::string("the mapped run (") + mapped::ScriptName(map.script) + ") differs: " + diff);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t separator = input.find_first_of(kSeparators);
  const bool haveFile = separator != std::string_view::npos;
  const bool utf8 = haveFile && input[separator] == kUtf8Separator;
  const std::string_view file = haveFile ? input.substr(0, separator) : std::string_view();
  const std::string_view typed = haveFile ? input.substr(separator + 1) : input;
  if (file.size() > kMaxFileBytes) return -1;

  MemoryFileSystem files;
  FuzzConsole console(utf8, &files);
  std::size_t start = 0;
  while (start < typed.size() && console.lines.size() < kMaxTypedLines) {
    std::size_t end = typed.find('\n', start);
    if (end == std::string_view::npos) end = typed.size();
    console.lines.emplace_back(typed.substr(start, std::min(end - start, kMaxTypedLineBytes)));
    start = end + 1;
  }
  const std::vector<std::string> typedLines(console.lines.begin(), console.lines.end());
  if (haveFile) files.SetFile(kFileName, std::string(file));
  files.SetFile("tarnwick.hlp", Help());

  LastState last;
  const int status = RunProgram(console, files, {kFileName}, "/fuzz/tarnwick", [&](const EditorState& state) {
    CheckState(state);
    CheckReasons(console.output);
    // Nothing left to type but interrupts and directives: the prompt that
    // comes next ends the input.
    const bool lastCommand = state.pendingCommand.Empty() &&
                             std::all_of(console.lines.begin(), console.lines.end(), [](const std::string& l) {
                               return l == MemoryConsole::kInterruptKey || IsDirective(l);
                             });
    if (lastCommand) {
      last.taken = true;
      last.modified = state.command.modified;
      last.recovery = last.modified ? RecoveryLines(state) : std::vector<std::string>();
      last.output = state.outputName.Str();
      last.outputContent = files.Exists(last.output) ? files.Content(last.output) : std::string();
    }
    // Only the current screen line matters to the console (the prompt an
    // interrupted read shows again); the rest would only pile up.
    const std::size_t lastLine = console.output.rfind('\n');
    if (lastLine != std::string::npos) console.output.erase(0, lastLine + 1);
  });
  // The ends: 0, 1 (a rejection, an end with changes); 999, the fatal
  // report, only after a file fault (the internal checks never fail).
  if (status != 0 && status != 1 && !(status == 999 && console.faulted)) {
    Fail("status " + std::to_string(status) + ": " + console.messages);
  }
  if (console.terminatingError) Fail("a terminating error: " + console.output);
  if (files.OpenHandles() != 0) Fail("a file left open at the end");
  if (!console.faulted) {
    if (NoteLine(console.messages, kRecoveryLost) != std::string::npos) Fail(console.messages);
    if (console.atPrompt && last.taken) CheckEndAtPrompt(last, status, console, files);
  }

  if (haveFile) CheckLoadAndSave(file, utf8);
  CheckMappedRun(input, haveFile, file, typedLines);
  return 0;
}
